/*
 * End-to-end tests of how a device started through vxtest::VxDevice applies uploads. A
 * RawFtpClient logs in, unlocks command mode, enters UpdateBx, selects a category with an EXCM
 * word, stores packages and sends EXCM u_soft to apply them. Each test then reads the device's
 * JSON state: stored files move into categories, refused batches land in rejected, and firmware
 * sets restarting, restarts and version. Find and StagedName reproduce the updater's per-category
 * search of generated UPDATEFILES, so the last test can send every file and check the counts.
 */
#include "sim/tests/device_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace vxsimtest {
namespace {

// The device is held by pointer so that each test can pass its own options to Start before
// anything connects.
class ApplyTest : public ::testing::Test {
protected:
    void Start(vxtest::VxDeviceOptions options = {}) {
        device_ = std::make_unique<vxtest::VxDevice>(options);
        // 220 is the greeting; LogInAndUnlock then opens command mode, which the EXCM words below
        // need.
        ASSERT_EQ(ReplyCode(client_.Connect(device_->FtpPort())), 220);
        client_.LogInAndUnlock();
        // 250 confirms the directory change, so every later STOR lands in UpdateBx.
        ASSERT_EQ(ReplyCode(client_.Command("CWD UpdateBx")), 250);
    }

    // Reads a fresh state on each call. A category with nothing applied yields an empty array,
    // because Qt turns missing keys into empty objects and arrays.
    QJsonArray Applied(const char* category) const {
        return device_->State().value("categories").toObject().value(category).toArray();
    }

    std::unique_ptr<vxtest::VxDevice> device_;
    RawFtpClient client_;
};

TEST_F(ApplyTest, AppliesASoundPackageAndRecordsItsHeader) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    Start();
    const std::string body(1000, 'w');
    // k_WEB0 selects WEB0, whose package code is 4, matching the code written into the header
    // below.
    EXPECT_EQ(ReplyCode(client_.Command("EXCM k_WEB0")), 200);
    EXPECT_EQ(ReplyCode(client_.Store("oem_top_page.htm", Package("oem_top_page.htm", body, 4))), 226);
    // Until u_soft, an upload only sits in stored.
    EXPECT_EQ(device_->State().value("stored").toArray().size(), 1);
    // Sent twice, as the updater sends every word: the second answer repeats the first.
    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200);
    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200);

    const QJsonObject state = device_->State();
    // Applying moves the file out of stored and into its category.
    EXPECT_TRUE(state.value("stored").toArray().isEmpty());
    const QJsonArray web0 = Applied("WEB0");
    ASSERT_EQ(web0.size(), 1);
    const QJsonObject entry = web0[0].toObject();
    EXPECT_EQ(Text(entry.value("name")), "oem_top_page.htm");
    // The name has 16 characters, so the 12-byte header field keeps its first 8 and last 4:
    // oem_top_ plus .htm.
    EXPECT_EQ(Text(entry.value("headerName")), "oem_top_.htm");
    // 1000 is the body length written at header offset 16, not the size of the whole upload.
    EXPECT_EQ(entry.value("length").toInt(), 1000);
    EXPECT_EQ(entry.value("code").toInt(), 4);
    EXPECT_EQ(Text(entry.value("sha256")), Sha256(body));
}

TEST_F(ApplyTest, RefusesABrokenPackageAndAppliesNothingOfItsBatch) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    Start();
    // k_Cr selects CURSOR, whose code is 6.
    client_.Command("EXCM k_Cr");
    client_.Store("CUR1.bmp", Package("CUR1.bmp", "one", 6));
    // Packaged with the code of ICON while CURSOR is selected.
    client_.Store("CUR2.bmp", Package("CUR2.bmp", "two", 7));
    const std::string reply = client_.Command("EXCM u_soft");
    // One bad package refuses the whole batch with 550, and the reply names the file at fault.
    EXPECT_EQ(ReplyCode(reply), 550);
    EXPECT_NE(reply.find("CUR2.bmp"), std::string::npos);
    EXPECT_EQ(client_.Command("EXCM u_soft"), reply) << "the repeated word gets the same refusal";

    const QJsonObject state = device_->State();
    // CUR1.bmp was sound, yet it is not applied either.
    EXPECT_TRUE(Applied("CURSOR").isEmpty());
    const QJsonArray rejected = state.value("rejected").toArray();
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(Text(rejected[0].toObject().value("category")), "CURSOR");
    EXPECT_EQ(Text(rejected[0].toObject().value("name")), "CUR2.bmp");
    // The refused batch is gone: sending it again, sound, applies both.
    client_.Store("CUR1.bmp", Package("CUR1.bmp", "one", 6));
    client_.Store("CUR2.bmp", Package("CUR2.bmp", "two", 6));
    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200);
    EXPECT_EQ(Applied("CURSOR").size(), 2);
}

TEST_F(ApplyTest, FirmwareRestartsTheDeviceWithTheImagesVersion) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDeviceOptions options;
    // A one-second restart leaves time to see the connections closed and new ones refused.
    options.restartSeconds = 1.0;
    Start(options);
    client_.Command("EXCM k_FP"); // a category selected before the firmware changes nothing
    EXPECT_EQ(ReplyCode(client_.Store("VXT4_B41001.cpu", Firmware("410."))), 226);
    // A second connection shows that the restart closes every connection, not just the one that
    // applied.
    RawFtpClient other;
    other.Connect(device_->FtpPort());

    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200);
    EXPECT_TRUE(client_.ClosedByPeer(2000));
    EXPECT_TRUE(other.ClosedByPeer(2000));
    EXPECT_TRUE(device_->State().value("restarting").toBool());
    // An empty string from Connect means no greeting arrived.
    EXPECT_EQ(client_.Connect(device_->FtpPort()), "") << "a restarting device takes no connection";

    // Blocks until the device reports that the restart finished; the ASSERT stops the test if it
    // never does.
    ASSERT_TRUE(
        device_->WaitForState([](const QJsonObject& state) { return !state.value("restarting").toBool(); }));
    ASSERT_EQ(ReplyCode(client_.Connect(device_->FtpPort())), 220);
    // This is a plain login only; command mode must be opened again with the three words below.
    EXPECT_EQ(ReplyCode(client_.Command("USER anonymous")), 331);
    EXPECT_EQ(ReplyCode(client_.Command("PASS wuzo")), 230);
    EXPECT_EQ(ReplyCode(client_.Command("EXCM r_inf")), 503) << "the command mode closes with the restart";
    client_.Command("EXCM g_lqlxj");
    client_.Command("EXCM c_tarvo");
    client_.Command("EXCM f_QIGSX");
    const std::string identity = client_.Command("EXCM r_inf");
    const size_t vx = identity.find("VX");
    ASSERT_NE(vx, std::string::npos);
    // These are the 22 characters from VX: the "VX-T4: " prefix and a version whose leading 310
    // became 410 from the image, with the rest unchanged.
    EXPECT_EQ(identity.substr(vx, 22), "VX-T4: 410.12.3.A00001");
    // The camera code 0100 sits 34 characters after VX.
    EXPECT_EQ(identity.substr(vx + 34, 4), "0100");

    const QJsonObject state = device_->State();
    EXPECT_EQ(state.value("restarts").toInt(), 1);
    // The restart also clears the category that k_FP selected.
    EXPECT_EQ(Text(state.value("selectedCategory")), "");
    const QJsonArray cpu = Applied("CPU");
    ASSERT_EQ(cpu.size(), 1);
    // The version recorded for the CPU category drops the trailing dot that the image holds.
    EXPECT_EQ(Text(cpu[0].toObject().value("version")), "410");
    EXPECT_EQ(Text(cpu[0].toObject().value("sha256")), Sha256(Firmware("410.")));
}

TEST_F(ApplyTest, FirmwareWithoutAVersionIsRefusedAndNoRestartFollows) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    Start();
    // Twenty x bytes carry no version at offset 21, where Firmware writes it, so the device cannot
    // read a version.
    client_.Store("BROKEN.cpu", std::string(20, 'x'));
    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 550);
    // No restart follows, so the connection still answers.
    EXPECT_EQ(ReplyCode(client_.Command("NOOP")), 200);
    EXPECT_EQ(device_->State().value("restarts").toInt(), 0);
    EXPECT_EQ(Text(device_->State().value("rejected").toArray()[0].toObject().value("category")), "CPU");
}

// Files found for one category, as the updater searches UPDATEFILES: patterns without regard to
// case, names in case-blind order, a case-sensitive prefix left out.
struct Search {
    const char* category;
    // The EXCM word that selects this category.
    const char* selectWord;
    // Written into each package header; the device checks it against the selected category.
    uint32_t code;
    QStringList patterns;
    // Names starting with this prefix, matched case-sensitively, are dropped. For example, FPGA
    // excludes R, so the R*.bin file goes to RESIZE only.
    QString excludedPrefix;
    // When set, only the first match is sent.
    bool single;
};

// Concatenates the matches pattern by pattern. Names are sorted ignoring case within each pattern,
// but all of WEB0's htm files come before its gif files.
QStringList Find(const QDir& folder, const Search& search) {
    QStringList found;
    for (const QString& pattern : search.patterns) {
        for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (search.excludedPrefix.isEmpty() || !name.startsWith(search.excludedPrefix))
                found << name;
        }
    }
    // For a single category the first name in that order wins. Other categories keep every match,
    // so a name matching two patterns would appear twice.
    return search.single ? found.mid(0, 1) : found;
}

// Gives the name the file is stored under.
std::string StagedName(const Search& search, const QString& name) {
    // LOGO is always stored as LOGO.bmp, whatever case LOGO.BMP matched.
    if (QString(search.category) == "LOGO")
        return "LOGO.bmp";
    if (search.single)
        return name.toStdString();
    // Other multi-file categories lower-case only the last three characters: CUR1.BMP becomes
    // CUR1.bmp, while the name inside the package header stays as found.
    return (name.left(name.size() - 3) + name.right(3).toLower()).toStdString();
}

TEST_F(ApplyTest, SampleUpdateFilesAreFoundPerCategoryAndAllApply) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::ScratchDir scratch;
    // Generates the sample files under scratch/UPDATEFILES.
    ASSERT_TRUE(vxtest::VxDevice::MakeUpdateFiles(scratch.Path()));
    const QDir folder(QString::fromStdString((scratch / "UPDATEFILES").string()));
    // Each row pairs a category with its select word and header code. SIP's two words, k_sp1 and
    // k_sp2, are built below from k_sp.
    const std::vector<Search> searches = {
        {"FPGA", "k_FP", 2, {"*.bin"}, "R", true},
        {"RESIZE", "k_FP2", 3, {"R*.bin"}, "", true},
        {"WEB0", "k_WEB0", 4, {"oem*.htm", "oem*.gif", "oem*.jpg"}, "", false},
        {"WEB1", "k_WEB1", 5, {"*.htm", "*.gif", "*.jpg", "*.cab", "*.jar"}, "oem", false},
        {"CURSOR", "k_Cr", 6, {"CUR*.bmp"}, "", false},
        {"ICON", "k_Ic", 7, {"ICON*.bmp"}, "", false},
        {"SDT", "k_Sd", 8, {"*.sdt"}, "", false},
        {"GAMMA", "k_Gm", 9, {"*.tbl"}, "", false},
        {"SCENE", "k_Mcs", 10, {"*.cst"}, "", false},
        {"LOGO", "k_Lg", 11, {"LOGO.BMP"}, "", true},
        {"SIP", "k_sp", 18, {"SIPDT*.bmp"}, "", false},
        {"FONT", "k_fnx", 20, {"*.orz"}, "", false},
    };
    const QStringList firmware = folder.entryList({"*.cpu"}, QDir::Files);
    ASSERT_EQ(firmware.size(), 1);
    EXPECT_FALSE(firmware[0].contains("A00001"))
        << "the device's installed build would keep it from being sent";
    EXPECT_EQ(folder.entryList({"*.orz"}, QDir::Files).size(), 1) << "exactly one font file";

    Start();
    // Seeded with the firmware, so any search that also matched the .cpu file would fail the
    // uniqueness check.
    std::set<QString> seen(firmware.begin(), firmware.end());
    // CPU expects one entry, from the firmware applied last.
    std::map<std::string, int> expectedCounts = {{"CPU", 1}};
    for (const Search& search : searches) {
        const QStringList found = Find(folder, search);
        ASSERT_FALSE(found.isEmpty()) << search.category;
        // SIP must find exactly two files, one per select word.
        if (std::string(search.category) == "SIP")
            ASSERT_EQ(found.size(), 2);
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_TRUE(seen.insert(found[i]).second) << found[i].toStdString() << " found twice";
            // SIP selects and applies each file on its own. Other categories select once, before
            // their first file, and apply after their last.
            if (std::string(search.category) == "SIP" || i == 0) {
                const std::string word = std::string(search.selectWord) +
                                         (std::string(search.category) == "SIP" ? std::to_string(i + 1) : "");
                EXPECT_EQ(ReplyCode(client_.Command("EXCM " + word)), 200);
            }
            const std::string bytes = vxtest::ReadFile((scratch / "UPDATEFILES" / found[i].toStdString()));
            // The header carries the name as found, while the STOR uses the staged name.
            EXPECT_EQ(ReplyCode(client_.Store(StagedName(search, found[i]),
                                              Package(found[i].toStdString(), bytes, search.code))),
                      226);
            if (std::string(search.category) == "SIP")
                EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200) << found[i].toStdString();
        }
        if (std::string(search.category) != "SIP")
            EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200) << search.category;
        expectedCounts[search.category] = static_cast<int>(found.size());
    }
    // Together with the uniqueness check, this proves that each file in the folder was sent
    // exactly once.
    EXPECT_EQ(seen.size(), static_cast<size_t>(folder.entryList(QDir::Files).size())) << "every file is sent";

    // The firmware last: the device comes back with the version that the image names.
    const std::string image = vxtest::ReadFile(scratch / "UPDATEFILES" / firmware[0].toStdString());
    // The generated image puts its version at offset 21, as Firmware does.
    EXPECT_EQ(image.substr(21, 4), "410.");
    // Firmware goes up raw, without the 32-byte package header.
    client_.Store(firmware[0].toStdString(), image);
    EXPECT_EQ(ReplyCode(client_.Command("EXCM u_soft")), 200);
    // Requires one completed restart as well as restarting being clear, so the wait cannot end
    // before the restart has happened.
    ASSERT_TRUE(device_->WaitForState([](const QJsonObject& state) {
        return state.value("restarts").toInt() == 1 && !state.value("restarting").toBool();
    }));
    const QJsonObject state = device_->State();
    EXPECT_EQ(Text(state.value("version")), "410.12.3.B41001");
    EXPECT_TRUE(state.value("rejected").toArray().isEmpty());
    // Every category ends with as many applied entries as files were found for it.
    for (const auto& [category, count] : expectedCounts)
        EXPECT_EQ(state.value("categories").toObject().value(category.c_str()).toArray().size(), count)
            << category;
}

} // namespace
} // namespace vxsimtest
