// Categories 2 to 13 against vxdevice with faults: retries, stopped lists, failure copies,
// SIP's and LOGO's particulars, and what the device applied.
#include "platform/vcl/timer.h"
#include "updater/shell/tests/runs/worker_run_fixture.h"
#include "updater/shell/vx_farsend.h"
#include "updater/worker/upload_header.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <gmock/gmock.h>
#include <set>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing::StartsWith;
using workertest::WorkerRun;

// The box text of a run that ended with every category done.
const std::string kUpgradeEnded = "The upgrade ended.\n\nPlease reactivate the VX-Series.";

// Adds checks on what vxdevice reports it received and applied, read from its state.
class CategoryTransfer : public WorkerRun {
protected:
    // True when the device turned away no package.
    bool NothingRejected() const { return device_->State()["rejected"].toArray().isEmpty(); }
    // Every package the device applied carries, behind its header, the bytes of one update file.
    void ExpectAppliedBytesAreUpdateFiles() const {
        // SHA-256 of every regular file in UPDATEFILES; the Temp folder is not a regular file and
        // is skipped.
        std::set<QString> sums;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES")) {
            if (entry.is_regular_file()) {
                const std::string bytes = vxtest::ReadFile(entry.path());
                sums.insert(
                    QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                        .toHex());
            }
        }
        // Every applied entry's hash must be one of those sums, so each package delivered whole,
        // unchanged file bytes.
        const QJsonObject categories = device_->State()["categories"].toObject();
        for (const QString& category : categories.keys())
            for (const auto& entry : categories[category].toArray())
                EXPECT_TRUE(sums.contains(entry.toObject()["sha256"].toString()))
                    << category.toStdString() << " " << entry.toObject()["name"].toString().toStdString();
    }
};

// Every file but the .cpu firmware is kept, so the run sends categories 2 to 13 with no firmware
// restart.
TEST_F(CategoryTransfer, EveryCategoryButTheFirmwareIsAppliedSound) {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES"))
        if (entry.path().extension() != ".cpu")
            all.push_back(entry.path().filename().string());
    KeepUpdateFiles(all);
    StartDevice();
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    for (const char* category :
         {"FPGA", "RESIZE", "WEB0", "WEB1", "CURSOR", "ICON", "SDT", "GAMMA", "SCENE", "LOGO", "SIP", "FONT"})
        EXPECT_FALSE(Applied(category).empty()) << category;
    // The cursor files go up in name order as text, so CUR10 comes before CUR2.
    EXPECT_THAT(Applied("CURSOR"), ElementsAre("CUR1.bmp", "CUR10.bmp", "CUR2.bmp"));
    EXPECT_THAT(Applied("WEB1"), Contains("INDEX.htm"));
    EXPECT_THAT(Applied("FPGA"), ElementsAre("KFPGA_V2.BIN"));
    EXPECT_TRUE(NothingRejected());
    ExpectAppliedBytesAreUpdateFiles();
    // The staged copies are gone; the staging folder stays.
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "UPDATEFILES" / "Temp"));
    // Labels 1 to 12 must show every category found and none still active; label 0, the firmware,
    // is not checked.
    for (int i = 1; i < 13; ++i) {
        EXPECT_EQ(form_->LD[i]->FontColor(), vcl::clBlue) << i;
        EXPECT_FALSE(form_->LD[i]->FontBold()) << i;
    }
}

// The first upload fails once; the log must show the failure, then a reconnection and the final
// COMPLETE line, in that order.
TEST_F(CategoryTransfer, FailedFirstAttemptIsRetriedAfterAReconnection) {
    KeepUpdateFiles({"KFPGA_V2.BIN"});
    StartDevice({.faults = {"fail-stor=1"}});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    const std::vector<std::string> log = LogLines();
    const auto impossible = std::find(log.begin(), log.end(), "Impossible to update FPGA");
    ASSERT_NE(impossible, log.end());
    EXPECT_NE(std::find(impossible, log.end(), "FTP Reconnect OK!"), log.end());
    EXPECT_NE(std::find(impossible, log.end(), "*****COMPLETE*****"), log.end());
    EXPECT_THAT(statusTexts_, Contains("UpdateMiss!! Now we reconnect and retry it."));
    EXPECT_THAT(Applied("FPGA"), ElementsAre("KFPGA_V2.BIN"));
    // The failed attempt and the retry together send four of these commands.
    EXPECT_EQ(CommandCount("EXCM k_FP"), 4);
}

// The second upload, title.gif, fails. Until the reconnection's login command, neither u_soft nor
// the next file may follow.
TEST_F(CategoryTransfer, MultiFileListStopsAtTheFirstFailedUploadAndKeepsItsPackage) {
    KeepUpdateFiles({"INDEX.HTM", "title.gif", "photo.jpg", "T4.cab", "viewer.jar"});
    const std::string title = vxtest::ReadFile(folder_ / "UPDATEFILES" / "title.gif");
    StartDevice({.faults = {"fail-stor=2"}});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));

    const std::vector<std::string> lines = device_->CommandLines();
    const auto failed = std::find(lines.begin(), lines.end(), "STOR title.gif");
    ASSERT_NE(failed, lines.end());
    const auto reconnect = std::find(failed, lines.end(), "EXCM g_lqlxj");
    EXPECT_EQ(std::find(failed, reconnect, "EXCM u_soft"), reconnect)
        << "u_soft sent after the failed upload";
    EXPECT_EQ(std::find(failed + 1, reconnect, "STOR photo.jpg"), reconnect) << "the list went on";
    EXPECT_TRUE(LogHas("Upload Failure : WEB1File to RemoteHost  title.gif"));

    // The failure copy holds the header built for title.gif with its size, followed by the file's
    // own bytes.
    const UploadHeader header = BuildUploadHeader("title.gif", static_cast<std::uint32_t>(title.size()), 5);
    EXPECT_EQ(vxtest::ReadFile(folder_ / "UPDATEFILES" / "Temp" / "Uploadfailedweb1.bin"),
              std::string(header.begin(), header.end()) + title);
    // After the reconnection all five WEB1 files are applied.
    EXPECT_EQ(Applied("WEB1").size(), 5u);
    EXPECT_TRUE(NothingRejected());
}

TEST_F(CategoryTransfer, FailedReconnectionEndsTheRun) {
    KeepUpdateFiles({"KFPGA_V2.BIN"});
    StartDevice({.faults = {"fail-stor=1"}});
    // The device is removed when the retry is announced, so the reconnection finds nothing
    // listening.
    onStatus_ = [this](const std::string& text) {
        if (text == "UpdateMiss!! Now we reconnect and retry it.")
            device_.reset();
    };
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_TRUE(runEnded_);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().Text, "FTP error : The connection was cut.");
    EXPECT_EQ(Boxes().back().Caption, "FTPERROER");
    EXPECT_THAT(BoxTexts(), Contains("FTP2 Connect Failure. Please restart this Application and VX-T4 ."));
    EXPECT_EQ(statusTexts_.back(), "Update Failed");
    // The window is left usable, but the run is not marked completed.
    EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
    EXPECT_FALSE(form_->RunCompleted);
}

// One SIP file is sent without selecting the second slot. Three files send only two, each selected
// with k_sp2. k_sp1 is sent twice in both cases and u_soft twice per applied file.
TEST_F(CategoryTransfer, SipSendsAtMostTwoFilesEachSelectedAndApplied) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> applied;
        int selects2;
    };
    const Case cases[] = {
        {{"SIPDT1.bmp"}, {"SIPDT1.bmp"}, 0},
        {{"SIPDT1.bmp", "SIPDT2.bmp", "SIPDT3.bmp"}, {"SIPDT1.bmp", "SIPDT2.bmp"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.size());
        // The folder keeps two SIP files and the case then adds a third or removes the second.
        KeepUpdateFiles({"SIPDT1.bmp", "SIPDT2.bmp"});
        if (c.files.size() == 3)
            AddUpdateFile("SIPDT3.bmp", "third");
        else
            std::filesystem::remove(folder_ / "UPDATEFILES" / "SIPDT2.bmp");
        StartDevice();
        RunUpdate();
        EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
        EXPECT_EQ(Applied("SIP"), c.applied);
        EXPECT_EQ(CommandCount("EXCM k_sp1"), 2);
        EXPECT_EQ(CommandCount("EXCM k_sp2"), c.selects2);
        EXPECT_EQ(CommandCount("EXCM u_soft"), 2 * static_cast<int>(c.applied.size()));
        EXPECT_THAT(statusTexts_, Contains("Updating Of Data1"));
        // Tearing down and setting up again gives the next case a fresh folder and device.
        TearDown();
        SetUp();
    }
}

// After a failed upload SIP goes on to its other file only when the failure copy was written.
TEST_F(CategoryTransfer, SipGoesOnAfterAFailedUploadOnlyWithItsFailureCopy) {
    struct Case {
        const char* name;
        bool copyWritable;
        bool secondFileInFirstAttempt;
    };
    const Case cases[] = {{"failure copy written", true, true}, {"failure copy not written", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepUpdateFiles({"SIPDT1.bmp", "SIPDT2.bmp"});
        // A folder in the failure copy's place cannot be written as a file.
        const auto copy = folder_ / "UPDATEFILES" / "Temp" / "Uploadfailedscene.bin";
        std::filesystem::remove(copy);
        if (!c.copyWritable)
            std::filesystem::create_directories(copy);
        StartDevice({.faults = {"fail-stor=1"}});
        RunUpdate();
        EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
        EXPECT_EQ(LogHas("SIP : Failed in the Failedfile copy."), !c.copyWritable);

        const std::vector<std::string> lines = device_->CommandLines();
        const auto failed = std::find(lines.begin(), lines.end(), "STOR SIPDT1.bmp");
        ASSERT_NE(failed, lines.end());
        const auto reconnect = std::find(failed, lines.end(), "EXCM g_lqlxj");
        // The second SIP file is sent before the reconnection only when the failure copy was
        // written; either way it is applied in the end.
        EXPECT_EQ(std::find(failed, reconnect, "EXCM k_sp2") != reconnect, c.secondFileInFirstAttempt);
        EXPECT_THAT(Applied("SIP"), Contains("SIPDT2.bmp"));
        TearDown();
        SetUp();
    }
}

TEST_F(CategoryTransfer, RefusedUploadFolderInSipEndsTheRunWithTheWindowUsable) {
    KeepUpdateFiles({"SIPDT1.bmp"});
    // The device refuses to change into the upload folder, which ends the run at once.
    StartDevice({.faults = {"refuse-cwd-updatebx"}});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre("SIP:\"CWD\" error"));
    // Two login commands in all: no reconnection follows the refused folder.
    EXPECT_EQ(CommandCount("EXCM g_lqlxj"), 2) << "no reconnection";
    EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
    EXPECT_EQ(statusTexts_.back(), "Update Failed");
}

// The hourglass of the transfer is set application-wide; an end that leaves it set leaves a busy
// cursor over the idle window.
TEST_F(CategoryTransfer, EveryEndOfTheRunGivesTheNormalCursorBack) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> faults;
        const char* stopDeviceAt; // status text at which the device goes away, or null
        const char* lastBox;
    };
    // Three endings: a lost device during the retry, a refused SIP folder, and the device gone
    // while files are searched for, before ICON connects.
    const Case cases[] = {
        {"failed reconnection",
         {"KFPGA_V2.BIN"},
         {"fail-stor=1"},
         "UpdateMiss!! Now we reconnect and retry it.",
         "FTP error : The connection was cut."},
        {"refused SIP folder", {"SIPDT1.bmp"}, {"refuse-cwd-updatebx"}, nullptr, "SIP:\"CWD\" error"},
        {"ICON connection failure",
         {"ICON001.bmp"},
         {},
         "Now Searching UpDate Files",
         "FTP Connect error. Please reactive \"VX-T4\", and executie this Update program again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepUpdateFiles(c.files);
        // The ICON file is created here because the generated set is filtered by KeepUpdateFiles.
        if (c.files.front() == "ICON001.bmp")
            AddUpdateFile("ICON001.bmp", "icon");
        StartDevice({.faults = c.faults});
        const std::string stopAt = c.stopDeviceAt ? c.stopDeviceAt : "";
        onStatus_ = [&](const std::string& text) {
            if (text == stopAt)
                device_.reset();
        };
        RunUpdate();
        EXPECT_FALSE(ExitCode());
        EXPECT_TRUE(runEnded_);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().Text, c.lastBox);
        // The screen cursor must be back to the default after every one of these endings.
        EXPECT_EQ(vcl::Screen.Cursor(), vcl::crDefault);
        TearDown();
        SetUp();
    }
}

// Both names match FPGA; the one applied is KFPGA.bin, the first in folder order.
TEST_F(CategoryTransfer, FirstFpgaMatchIsTheFirstInFolderOrder) {
    KeepUpdateFiles({});
    AddUpdateFile("K_FPGA.bin", "underscore");
    AddUpdateFile("KFPGA.bin", "plain");
    StartDevice();
    RunUpdate();
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    EXPECT_THAT(Applied("FPGA"), ElementsAre("KFPGA.bin"));
}

// Each failure line of the log is followed by one line with what the layer knew: the device's
// reply, or the wait that ran out (scaled, as it really ran).
TEST_F(CategoryTransfer, FailureLinesAreFollowedByWhatWentWrong) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> faults;
        const char* stopDeviceAt;
        const char* failureLine;
        const char* context; // its beginning; the rest is the device's own text
    };
    // Each context line gives the failed command and then the device's reply or the scaled wait
    // that ran out; PORT is filled in with the device's real port.
    const Case cases[] = {
        {"login refused",
         {},
         {"refuse-connections=1"},
         nullptr,
         "Ftp Connect Failure",
         "login at 127.0.0.1 port PORT: the device answered \"421"},
        {"upload folder refused",
         {"KFPGA_V2.BIN"},
         {"refuse-cwd-updatebx"},
         nullptr,
         "Impossible to update FPGA",
         "CWD UpdateBx: the device answered \"550"},
        {"upload failed",
         {"INDEX.HTM", "title.gif"},
         {"fail-stor=2"},
         nullptr,
         "Upload Failure : WEB1File to RemoteHost  title.gif",
         "STOR title.gif: the device answered \"451"},
        {"u_soft unanswered",
         {"KFPGA_V2.BIN"},
         {"silent=u_soft"},
         nullptr,
         "Impossible to update FPGA",
         "EXCM u_soft: no answer within 1000 ms"},
        {"reconnection failed",
         {"KFPGA_V2.BIN"},
         {"fail-stor=1"},
         "UpdateMiss!! Now we reconnect and retry it.",
         "Ftp Connect Failure",
         "login at 127.0.0.1 port PORT: no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepUpdateFiles(c.files);
        StartDevice({.faults = c.faults});
        std::string context = c.context;
        // Only the first PORT is replaced; each context has at most one.
        if (const auto at = context.find("PORT"); at != std::string::npos)
            context.replace(at, 4, std::to_string(device_->FtpPort()));
        const std::string stopAt = c.stopDeviceAt ? c.stopDeviceAt : "";
        onStatus_ = [&](const std::string& text) {
            if (text == stopAt)
                device_.reset();
        };
        RunUpdate();
        const std::vector<std::string> log = LogLines();
        auto at = std::find(log.begin(), log.end(), c.failureLine);
        ASSERT_NE(at, log.end());
        // The failure line's own blank line (after an Impossible line) stays where it was.
        while (++at != log.end() && at->empty()) {
        }
        ASSERT_NE(at, log.end());
        EXPECT_THAT(*at, StartsWith(context));
        TearDown();
        SetUp();
    }
}

// The file is renamed to mixed case; it is still applied as LOGO.bmp, while its header keeps the
// name on disk.
TEST_F(CategoryTransfer, LogoGoesUpAsLogoBmpWhateverItsCase) {
    KeepUpdateFiles({"LOGO.BMP"});
    std::filesystem::rename(folder_ / "UPDATEFILES" / "LOGO.BMP", folder_ / "UPDATEFILES" / "logo.Bmp");
    StartDevice();
    RunUpdate();
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    EXPECT_THAT(Applied("LOGO"), ElementsAre("LOGO.bmp"));
    const QJsonObject logo = device_->State()["categories"].toObject()["LOGO"].toArray().first().toObject();
    EXPECT_EQ(logo["headerName"].toString(), "logo.Bmp");
    // The category code the device read from the LOGO package's header.
    EXPECT_EQ(logo["code"].toInt(), 11);
}

// An empty file gives the three boxes of a failed copy and is never uploaded, so the run does not
// complete.
TEST_F(CategoryTransfer, EmptyUpdateFileFailsLikeAFailedCopy) {
    KeepUpdateFiles({});
    AddUpdateFile("EMPTY.sdt", "");
    StartDevice();
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(),
                ElementsAre("SDT : Failed in the file copy.", "\"SDT UPDATE\" did not complete.",
                            "SDT Update is failed : It is necessary to update data individually."));
    EXPECT_EQ(CommandCount("STOR EMPTY.sdt"), 0);
    EXPECT_TRUE(Applied("SDT").empty());
    EXPECT_FALSE(form_->RunCompleted);
}

} // namespace
