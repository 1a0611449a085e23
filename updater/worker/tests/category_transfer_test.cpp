// Categories 2 to 13 against vxdevice with faults: retries, stopped lists, failure copies,
// SIP's and LOGO's particulars, and what the device applied.
#include "updater/shell/vx_farsend.h"
#include "updater/worker/tests/worker_run_fixture.h"
#include "updater/worker/upload_header.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <gmock/gmock.h>
#include <set>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using workertest::WorkerRun;

// The only box expected from a run that ends without fault.
const std::string kUpgradeEnded = "The upgrade ended.\n\nPlease reactivate the VX-Series.";

class CategoryTransfer : public WorkerRun {
protected:
    // Counts exact command lines the device received, such as "EXCM k_FP".
    int Count(const std::string& line) const {
        const std::vector<std::string> lines = device_->commandLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // True when the device's rejected list is empty.
    bool NothingRejected() const { return device_->state()["rejected"].toArray().isEmpty(); }
    // Every package the device applied carries, behind its header, the bytes of one update file.
    void ExpectAppliedBytesAreUpdateFiles() const {
        // SHA-256 of each regular file in UPDATEFILES. The Temp staging folder is a directory and
        // the iteration is not recursive, so staged copies are not included.
        std::set<QString> sums;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES")) {
            if (entry.is_regular_file()) {
                const std::string bytes = vxtest::ReadFile(entry.path());
                sums.insert(
                    QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                        .toHex());
            }
        }
        // Each applied entry carries the SHA-256 of the bytes behind its header, and each must
        // match one update file.
        const QJsonObject categories = device_->state()["categories"].toObject();
        for (const QString& category : categories.keys())
            for (const auto& entry : categories[category].toArray())
                EXPECT_TRUE(sums.contains(entry.toObject()["sha256"].toString()))
                    << category.toStdString() << " " << entry.toObject()["name"].toString().toStdString();
    }
};

TEST_F(CategoryTransfer, EveryCategoryButTheFirmwareIsAppliedSound) {
    // Every update file except the .cpu ones is kept, so the firmware step does not run.
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES"))
        if (entry.path().extension() != ".cpu")
            all.push_back(entry.path().filename().string());
    KeepUpdateFiles(all);
    StartDevice();
    RunUpdate();
    EXPECT_FALSE(exitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    for (const char* category :
         {"FPGA", "RESIZE", "WEB0", "WEB1", "CURSOR", "ICON", "SDT", "GAMMA", "SCENE", "LOGO", "SIP", "FONT"})
        EXPECT_FALSE(Applied(category).empty()) << category;
    // The expected order is by text, so CUR10.bmp comes before CUR2.bmp.
    EXPECT_THAT(Applied("CURSOR"), ElementsAre("CUR1.bmp", "CUR10.bmp", "CUR2.bmp"));
    EXPECT_THAT(Applied("WEB1"), Contains("INDEX.htm"));
    EXPECT_THAT(Applied("FPGA"), ElementsAre("KFPGA_V2.BIN"));
    EXPECT_TRUE(NothingRejected());
    ExpectAppliedBytesAreUpdateFiles();
    // The staged copies are gone; the staging folder stays.
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "UPDATEFILES" / "Temp"));
    // Indexes 1 to 12 must all end blue and not bold.
    for (int i = 1; i < 13; ++i) {
        EXPECT_EQ(form_->LD[i]->FontColor(), vcl::clBlue) << i;
        EXPECT_FALSE(form_->LD[i]->FontBold()) << i;
    }
}

TEST_F(CategoryTransfer, FailedFirstAttemptIsRetriedAfterAReconnection) {
    KeepUpdateFiles({"KFPGA_V2.BIN"});
    // The first upload is made to fail, so the retry path runs.
    StartDevice({.faults = {"fail-stor=1"}});
    RunUpdate();
    EXPECT_FALSE(exitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    const std::vector<std::string> log = LogLines();
    // The log must show the failure, then the reconnection, then completion, in that order.
    const auto impossible = std::find(log.begin(), log.end(), "Impossible to update FPGA");
    ASSERT_NE(impossible, log.end());
    EXPECT_NE(std::find(impossible, log.end(), "FTP Reconnect OK!"), log.end());
    EXPECT_NE(std::find(impossible, log.end(), "*****COMPLETE*****"), log.end());
    EXPECT_THAT(statusTexts_, Contains("UpdateMiss!! Now we reconnect and retry it."));
    EXPECT_THAT(Applied("FPGA"), ElementsAre("KFPGA_V2.BIN"));
    // Four selects: the retry repeats the select, and each device command goes out twice (2 × 2).
    EXPECT_EQ(Count("EXCM k_FP"), 4);
}

TEST_F(CategoryTransfer, MultiFileListStopsAtTheFirstFailedUploadAndKeepsItsPackage) {
    KeepUpdateFiles({"INDEX.HTM", "title.gif", "photo.jpg", "T4.cab", "viewer.jar"});
    const std::string title = vxtest::ReadFile(folder_ / "UPDATEFILES" / "title.gif");
    // The second upload fails, which is title.gif, the second file kept.
    StartDevice({.faults = {"fail-stor=2"}});
    RunUpdate();
    EXPECT_FALSE(exitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));

    const std::vector<std::string> lines = device_->commandLines();
    const auto failed = std::find(lines.begin(), lines.end(), "STOR title.gif");
    ASSERT_NE(failed, lines.end());
    // g_lqlxj opens command mode again, so it marks the reconnection. Between the failed STOR and
    // it, neither u_soft nor the next file may appear.
    const auto reconnect = std::find(failed, lines.end(), "EXCM g_lqlxj");
    EXPECT_EQ(std::find(failed, reconnect, "EXCM u_soft"), reconnect)
        << "u_soft sent after the failed upload";
    EXPECT_EQ(std::find(failed + 1, reconnect, "STOR photo.jpg"), reconnect) << "the list went on";
    EXPECT_TRUE(LogHas("Upload Failure : WEB1File to RemoteHost  title.gif"));

    // The kept failure copy is the whole package: the header built from the file's name, size and
    // type code 5, followed by the file's bytes unchanged.
    const UploadHeader header = BuildUploadHeader("title.gif", static_cast<std::uint32_t>(title.size()), 5);
    EXPECT_EQ(vxtest::ReadFile(folder_ / "UPDATEFILES" / "Temp" / "Uploadfailedweb1.bin"),
              std::string(header.begin(), header.end()) + title);
    // After the retry, all five files are applied.
    EXPECT_EQ(Applied("WEB1").size(), 5u);
    EXPECT_TRUE(NothingRejected());
}

TEST_F(CategoryTransfer, FailedReconnectionEndsTheRun) {
    KeepUpdateFiles({"KFPGA_V2.BIN"});
    StartDevice({.faults = {"fail-stor=1"}});
    // Dropping the device when the retry status appears makes the reconnection fail.
    onStatus_ = [this](const std::string& text) {
        if (text == "UpdateMiss!! Now we reconnect and retry it.")
            device_.reset();
    };
    RunUpdate();
    EXPECT_FALSE(exitCode());
    EXPECT_TRUE(runEnded_);
    ASSERT_FALSE(Boxes().empty());
    // The caption is checked exactly as the code spells it.
    EXPECT_EQ(Boxes().back().Text, "FTP error : The connection was cut.");
    EXPECT_EQ(Boxes().back().Caption, "FTPERROER");
    EXPECT_THAT(BoxTexts(), Contains("FTP2 Connect Failure. Please restart this Application and VX-T4 ."));
    EXPECT_EQ(statusTexts_.back(), "Update Failed");
    // After the failed run, the update, exit and host controls are all usable again.
    EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
    EXPECT_FALSE(form_->RunCompleted);
}

TEST_F(CategoryTransfer, SipSendsAtMostTwoFilesEachSelectedAndApplied) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> applied;
        // Expected count of "EXCM k_sp2" lines. Each select is a device command sent twice, so 0
        // or 2.
        int selects2;
    };
    const Case cases[] = {
        {{"SIPDT1.bmp"}, {"SIPDT1.bmp"}, 0},
        {{"SIPDT1.bmp", "SIPDT2.bmp", "SIPDT3.bmp"}, {"SIPDT1.bmp", "SIPDT2.bmp"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.size());
        KeepUpdateFiles({"SIPDT1.bmp", "SIPDT2.bmp"});
        // Three files for the second case; for the single case, SIPDT2.bmp is removed instead.
        if (c.files.size() == 3)
            AddUpdateFile("SIPDT3.bmp", "third");
        else
            std::filesystem::remove(folder_ / "UPDATEFILES" / "SIPDT2.bmp");
        StartDevice();
        RunUpdate();
        EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
        EXPECT_EQ(Applied("SIP"), c.applied);
        // k_sp1 is selected once and sent twice in both cases.
        EXPECT_EQ(Count("EXCM k_sp1"), 2);
        EXPECT_EQ(Count("EXCM k_sp2"), c.selects2);
        // u_soft appears twice for each applied file.
        EXPECT_EQ(Count("EXCM u_soft"), 2 * static_cast<int>(c.applied.size()));
        EXPECT_THAT(statusTexts_, Contains("Updating Of Data1"));
        // TearDown then SetUp gives the next case a fresh folder and device.
        TearDown();
        SetUp();
    }
}

TEST_F(CategoryTransfer, RefusedUploadFolderInSipEndsTheRunWithTheWindowUsable) {
    KeepUpdateFiles({"SIPDT1.bmp"});
    StartDevice({.faults = {"refuse-cwd-updatebx"}});
    RunUpdate();
    EXPECT_FALSE(exitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre("SIP:\"CWD\" error"));
    // Two lines are the one opening of command mode, sent twice; a reconnection would add more.
    EXPECT_EQ(Count("EXCM g_lqlxj"), 2) << "no reconnection";
    EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
    EXPECT_EQ(statusTexts_.back(), "Update Failed");
}

TEST_F(CategoryTransfer, LogoGoesUpAsLogoBmpWhateverItsCase) {
    KeepUpdateFiles({"LOGO.BMP"});
    // A mixed-case name checks that the remote name does not follow the local case.
    std::filesystem::rename(folder_ / "UPDATEFILES" / "LOGO.BMP", folder_ / "UPDATEFILES" / "logo.Bmp");
    StartDevice();
    RunUpdate();
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    EXPECT_THAT(Applied("LOGO"), ElementsAre("LOGO.bmp"));
    const QJsonObject logo = device_->state()["categories"].toObject()["LOGO"].toArray().first().toObject();
    // The header keeps the name as found, while the remote name is LOGO.bmp.
    EXPECT_EQ(logo["headerName"].toString(), "logo.Bmp");
    EXPECT_EQ(logo["code"].toInt(), 11);
}

TEST_F(CategoryTransfer, EmptyUpdateFileFailsLikeAFailedCopy) {
    KeepUpdateFiles({});
    AddUpdateFile("EMPTY.sdt", "");
    StartDevice();
    RunUpdate();
    EXPECT_FALSE(exitCode());
    // The three boxes appear in order: the copy failure, the category not completing, and the
    // individual-update notice.
    EXPECT_THAT(BoxTexts(),
                ElementsAre("SDT : Failed in the file copy.", "\"SDT UPDATE\" did not complete.",
                            "SDT Update is failed : It is necessary to update data individually."));
    // No STOR is sent, because packaging refuses a file of size 0.
    EXPECT_EQ(Count("STOR EMPTY.sdt"), 0);
    EXPECT_TRUE(Applied("SDT").empty());
    EXPECT_FALSE(form_->RunCompleted);
}

} // namespace
