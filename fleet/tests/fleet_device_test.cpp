// vxfleet against three simulated devices on 127.0.0.2-4 in a network namespace of the test's own:
// the runs go at once, each in its run folder, and the combined report says how each one ended.
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Not;

// All three devices listen on this one port, each on its own loopback address, and vxfleet is
// given the same port. The address alone therefore tells the devices apart.
constexpr int kFtpPort = 2121;
// The restart wait becomes a second: the devices, back at once, are listening again by then even on a
// busy machine, where a wait of nothing would race their return.
const std::string kTimeScale = "0.01";
// The order of these addresses is the order they are passed to vxfleet and the order the tests
// check them in. DeviceEntry looks devices up by address, so the report's own order does not
// matter.
const std::vector<std::string> kAddresses{"127.0.0.2", "127.0.0.3", "127.0.0.4"};
// This is the only device that SetUp gives faults. The first test expects exactly one run not to
// complete: this one.
const std::string kFailing = "127.0.0.3";
// The box text the second test expects only in this device's second run.
const QString kRetryQuestion = "Did you retry this Update application?";

// Lowercase hex of the digest. Applied's sha256 strings must be in the same form for the
// comparison in the first test to hold.
std::string Sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A file that is missing, broken or not a JSON object gives an empty object. Later lookups then
// give undefined values and fail as expectations instead of crashing.
QJsonObject ReadJson(const fs::path& file) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(vxtest::ReadFile(file))).object();
}

class Fleet : public testing::Test {
protected:
    // Builds the updater folder that vxfleet runs in: a link to the built updater, its parameter
    // and settings files, and the update files that vxdevice generates. It then starts one
    // simulated device per address.
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        fs::create_symlink(vxtest::BuiltProgram("VXFarsend"), folder_ / "VXFarsend");
        vxtest::WriteFile(folder_ / "VXFarsend.prm", "L\r\n");
        vxtest::WriteFile(folder_ / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
        // A nonzero exit here stops SetUp, and gtest then skips the test body.
        ASSERT_EQ(
            vxtest::RunAndWait({vxtest::BuiltProgram("vxdevice"), "--make-update-files", folder_.Path()}), 0);
        // The second and third STOR are the FPGA file and its retry: that device fails FPGA.
        for (const std::string& address : kAddresses) {
            vxtest::VxDeviceOptions options;
            // With the time scale below, the restart wait comes from the scale rather than from
            // the device.
            options.restartSeconds = 0;
            options.extraArguments = {"--listen", address, "--ftp-port", std::to_string(kFtpPort)};
            // This device counts its STOR commands from 1, so the FPGA upload and its single retry
            // both fail.
            if (address == kFailing)
                options.faults = {"fail-stor=2", "fail-stor=3"};
            // The devices live as long as the fixture, so both runs of the second test talk to the
            // same devices and the same fault counters.
            devices_[address] = std::make_unique<vxtest::VxDevice>(options);
        }
    }

    // Runs vxfleet in the updater folder; its exit code.
    int RunFleet() {
        // exec replaces the shell with vxfleet, so the exit code RunAndWait returns is vxfleet's
        // own. The report path is relative, so it lands in folder_ as fleet.json.
        std::string command = "cd '" + folder_.Path().string() + "' && exec '" +
                              vxtest::BuiltProgram("vxfleet") + "' --time-scale " + kTimeScale +
                              " --ftp-port " + std::to_string(kFtpPort) + " --report fleet.json";
        for (const std::string& address : kAddresses)
            command += " " + address;
        // Both output streams go to fleet.txt, which the tests print when an exit code is wrong.
        return vxtest::RunAndWait({"/bin/sh", "-c", command + " >fleet.txt 2>&1"});
    }

    // A linear search by address. An absent device gives an empty object, so each field check on
    // it fails.
    QJsonObject DeviceEntry(const QJsonObject& report, const std::string& address) const {
        for (const auto& entry : report["devices"].toArray())
            if (entry.toObject()["address"].toString().toStdString() == address)
                return entry.toObject();
        return {};
    }

    // A map keyed by category name: if a name is repeated, the last entry's outcome wins, and
    // size() counts distinct names.
    static std::map<QString, QString> Outcomes(const QJsonObject& device) {
        std::map<QString, QString> outcomes;
        for (const auto& entry : device["categories"].toArray())
            outcomes[entry.toObject()["name"].toString()] = entry.toObject()["outcome"].toString();
        return outcomes;
    }

    // The texts keep the report's order, and repeated texts are kept.
    static std::vector<QString> BoxTexts(const QJsonObject& device) {
        std::vector<QString> texts;
        for (const auto& box : device["boxes"].toArray())
            texts.push_back(box.toObject()["text"].toString());
        return texts;
    }

    // Name to checksum, names without regard to case as the update file search takes them: of the
    // update files, and of what a device applied (the bytes behind the header).
    std::map<std::string, std::string> UpdateFiles() const {
        // Only regular files directly in UPDATEFILES count, so subfolders are skipped. Keys are
        // uppercased, so "LOGO.bmp" becomes "LOGO.BMP".
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_ / "UPDATEFILES"))
            if (entry.is_regular_file())
                files[QString::fromStdString(entry.path().filename().string()).toUpper().toStdString()] =
                    Sha256(vxtest::ReadFile(entry.path()));
        return files;
    }
    std::map<std::string, std::string> Applied(const std::string& address) const {
        std::map<std::string, std::string> files;
        // The device's state holds, for each category, an array of applied files with name and
        // sha256. These are flattened into one map, and a name that appears in two categories
        // keeps the later one.
        const QJsonObject categories = devices_.at(address)->State()["categories"].toObject();
        for (const QString& category : categories.keys())
            for (const auto& entry : categories[category].toArray())
                files[entry.toObject()["name"].toString().toUpper().toStdString()] =
                    entry.toObject()["sha256"].toString().toStdString();
        return files;
    }

    // The scratch folder that plays the updater folder. Run folders appear under fleet/<address>
    // inside it.
    vxtest::ScratchDir folder_;
    std::map<std::string, std::unique_ptr<vxtest::VxDevice>> devices_;
};

TEST_F(Fleet, ThreeDevicesAtOnceOneFailingItsFpgaUpload) {
    // Exit code 2 means some device did not complete but none was fatal.
    ASSERT_EQ(RunFleet(), 2) << vxtest::ReadFile(folder_ / "fleet.txt");
    const QJsonObject report = ReadJson(folder_ / "fleet.json");
    EXPECT_EQ(report["exitCode"].toInt(), 2);
    EXPECT_EQ(report["totals"].toObject(),
              (QJsonObject{{"devices", 3}, {"completed", 2}, {"notCompleted", 1}, {"fatal", 0}}));

    const std::map<std::string, std::string> files = UpdateFiles();
    for (const std::string& address : kAddresses) {
        SCOPED_TRACE(address);
        const QJsonObject device = DeviceEntry(report, address);
        // Each device's run folder is fleet/<address> inside the updater folder. The report must
        // name it, and the log inside it.
        const fs::path run = folder_ / "fleet" / address;
        EXPECT_EQ(device["runFolder"].toString().toStdString(), run.string());
        EXPECT_EQ(device["log"].toString().toStdString(), (run / "VXFarsend.log").string());
        EXPECT_TRUE(fs::is_regular_file(run / "VXFarsend.log"));
        EXPECT_TRUE(fs::is_regular_file(run / "VXFarsend.ini"));
        // Only the starts are compared, so the identity lines may carry more text after the
        // versions.
        EXPECT_TRUE(device["identityBefore"].toString().startsWith("VX-T4: 310.12.3.A00001"));
        EXPECT_TRUE(device["identityAfter"].toString().startsWith("VX-T4: 410.12.3.B41001"));
        const auto outcomes = Outcomes(device);
        // Thirteen distinct categories for every device, the failing one included.
        EXPECT_EQ(outcomes.size(), 13u);
        std::map<std::string, std::string> expected = files;
        if (address == kFailing) {
            EXPECT_EQ(device["exitCode"].toInt(), 2);
            EXPECT_EQ(device["result"].toString(), "not completed");
            EXPECT_EQ(outcomes.at("FPGA"), "failed");
            EXPECT_THAT(BoxTexts(device),
                        Contains("FPGA Update is failed : It is necessary to update data individually."));
            // The FPGA file never reached the failing device. Every other file must match the
            // update folder's checksum.
            expected.erase("KFPGA_V2.BIN");
        } else {
            EXPECT_EQ(device["exitCode"].toInt(), 0);
            EXPECT_EQ(device["result"].toString(), "completed");
            EXPECT_EQ(outcomes.at("FPGA"), "sent");
        }
        // Apart from FPGA, every category must be "sent" on every device, the failing one
        // included.
        for (const auto& [category, outcome] : outcomes)
            if (category != "FPGA")
                EXPECT_EQ(outcome, "sent") << category.toStdString();
        // The whole map is compared, so a file applied twice under another name or left out shows
        // up here.
        EXPECT_EQ(Applied(address), expected);
    }
}

// After a first run with exit code 2, each run folder's settings record whether that run
// completed. A second run then asks the retry question only where the first did not.
TEST_F(Fleet, ASecondRunAsksTheRetryQuestionOnlyWhereTheFirstDidNotComplete) {
    ASSERT_EQ(RunFleet(), 2) << vxtest::ReadFile(folder_ / "fleet.txt");
    const std::string updateComplete = "UPDATECOMP=";
    for (const std::string& address : kAddresses) {
        // The run folder's own settings file is kept from run to run, and that is where the
        // completion flag is read.
        const std::string settings = vxtest::ReadFile(folder_ / "fleet" / address / "VXFarsend.ini");
        EXPECT_NE(settings.find(updateComplete + (address == kFailing ? "FALSE" : "TRUE")), std::string::npos)
            << address << settings;
    }

    // Faults name the STORs of the first run only: every run completes now.
    EXPECT_EQ(RunFleet(), 0) << vxtest::ReadFile(folder_ / "fleet.txt");
    // The second run has overwritten fleet.json, so this is the second run's report.
    const QJsonObject report = ReadJson(folder_ / "fleet.json");
    for (const std::string& address : kAddresses) {
        SCOPED_TRACE(address);
        const QJsonObject device = DeviceEntry(report, address);
        if (address == kFailing) {
            EXPECT_THAT(BoxTexts(device), Contains(kRetryQuestion));
        } else {
            // Devices that completed the first time must not be asked the retry question.
            EXPECT_THAT(BoxTexts(device), Not(Contains(kRetryQuestion)));
            // Already on the new firmware: the firmware is left out this time.
            EXPECT_EQ(Outcomes(device).at("CPU"), "absent");
        }
    }
}

} // namespace
