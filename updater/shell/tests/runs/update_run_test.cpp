// One press of Update against vxdevice: connection, command mode, identity, the cross-run
// switches, the camera head and the close.
#include "updater/shell/tests/runs/worker_run_fixture.h"
#include "updater/shell/vx_farsend.h"

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using workertest::WorkerRun;

const std::string kUpgradeEnded = "The upgrade ended.\n\nPlease reactivate the VX-Series.";

// The fixture adds nothing to WorkerRun.
class UpdateRunTest : public WorkerRun {};

// The run is done once with parameter file "L" and once with an empty one. Both connect, identify
// the device as 310.12.3.A00001 and close by the timer with every switch reset. Only "L" leaves
// VXFarsend.log behind.
TEST_F(UpdateRunTest, DeviceWithNothingToSendConnectsIdentifiesAndCloses) {
    for (const char* parameters : {"L", ""}) {
        SCOPED_TRACE(std::string("parameter file: \"") + parameters + "\"");
        WriteProgramFiles(parameters);
        KeepUpdateFiles({});
        StartDevice();
        RunUpdate();

        EXPECT_FALSE(ExitCode());
        EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
        EXPECT_EQ(Boxes().front().Caption, "Finished");
        EXPECT_EQ(Boxes().front().Flags, 64);
        EXPECT_TRUE(closedByTimer_);
        EXPECT_TRUE(form_->RunCompleted);
        EXPECT_EQ(form_->KOBDS.Text().rfind("VX-T4: 310.12.3.A00001", 0), 0u) << form_->KOBDS.Text();
        EXPECT_THAT(statusTexts_, Contains("Now Searching UpDate Files"));
        EXPECT_EQ(statusTexts_.back(), "Update Finished!");
        // The bar ends full.
        EXPECT_EQ(form_->ProgressBar.Position(), form_->ProgressBar.Max());
        EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
        EXPECT_EQ(Setting("SWITCH", "UPDATECOMP"), "TRUE");
        EXPECT_EQ(Setting("DEFSET", "VER1XX"), "FALSE");
        EXPECT_EQ(Setting("STARTUP", "IP1"), "127.0.0.1");

        const bool keepsLog = std::string(parameters) == "L";
        EXPECT_EQ(std::filesystem::exists(folder_ / "VXFarsend.log"), keepsLog);
        if (keepsLog) {
            for (const char* line :
                 {"//////////FTP Connected//////////", "//////////FTP2 Connecting//////////",
                  "/////Update command opening/////", "EXCM g_lqlxj", "/////Update command opened/////",
                  "//////////FTP2 Connected//////////", "CDUP", "PWD", "EXCM r_inf",
                  "//////////START : Search Update Files//////////", "Search CPU Files..........", "None",
                  "//////////START : Update Files//////////"})
                EXPECT_TRUE(LogHas(line)) << line;
        }
        // The device saw the three words twice each, then the identity query.
        const std::vector<std::string> lines = device_->CommandLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "EXCM g_lqlxj"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "EXCM f_QIGSX"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "EXCM r_inf"), 4);
        TearDown();
        SetUp();
    }
}

// Each fault is fatal. The run exits with 1, the last box has the caption "Error", and Update,
// Exit and the address field are enabled again.
TEST_F(UpdateRunTest, FatalDevicesEndTheProcessWithExitCode1) {
    struct Case {
        const char* fault;
        std::string box;
    };
    const Case cases[] = {
        {"refuse-g_lqlxj", "g_lqlxj\x81\x46"
                           "Error"},
        {"accept-c_tarvo", "c_tarvo\x81\x46"
                           "Error"},
        {"foreign-identity", "VX Error : Not VX-Series"},
        {"camera-unknown",
         "CAM Error : Please remove CAM from VX-T4.\n\n Then please restart this Application."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        StartDevice({.faults = {c.fault}});
        RunUpdate();
        EXPECT_EQ(ExitCode(), 1u);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().Text, c.box);
        EXPECT_EQ(Boxes().back().Caption, "Error");
        EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled() && form_->IPHost.Enabled());
        TearDown();
        SetUp();
    }
}

// After a refused first word, the log line following the box text is "buff", and the second word
// c_tarvo is never sent.
TEST_F(UpdateRunTest, RefusedFirstWordLogsTheTextAndBuff) {
    StartDevice({.faults = {"refuse-g_lqlxj"}});
    RunUpdate();
    const std::vector<std::string> log = LogLines();
    // The literal is split after the hex escape because a hex escape takes every following hex
    // digit, and "E" is one.
    const auto at = std::find(log.begin(), log.end(),
                              "g_lqlxj\x81\x46"
                              "Error");
    ASSERT_NE(at, log.end());
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "buff");
    EXPECT_THAT(device_->CommandLines(), Not(Contains("EXCM c_tarvo")));
}

// With camera-0200 the restart wait becomes 160 s; RestartWaitOf160SecondsStepsTheBar80Times
// checks the matching 160 countdown texts.
TEST_F(UpdateRunTest, CameraCode0200AddsSixtySecondsToTheRestartWait) {
    KeepUpdateFiles({});
    StartDevice({.faults = {"camera-0200"}});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_EQ(form_->RebootWait, 160);
}

// UPDATECOMP=FALSE and VER1XX=TRUE left by an earlier run each ask the retry question. The two
// queued answers cover both boxes. Yes requests the default setting and sends w_stupall twice; no
// sends it never.
TEST_F(UpdateRunTest, SwitchesFromAnEarlierRunAskTheirQuestion) {
    struct Case {
        int answer;
        bool defaultSet;
    };
    const Case cases[] = {{vcl::IDNO, false}, {vcl::IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteProgramFiles("L", {"[SWITCH]", "UPDATECOMP=FALSE", "[DEFSET]", "VER1XX=TRUE"});
        KeepUpdateFiles({});
        StartDevice();
        (*responder_)->SetNextAnswer(c.answer);
        (*responder_)->SetNextAnswer(c.answer);
        RunUpdate();
        // The first two boxes are the questions and the last is the closing box.
        const std::vector<vcl::MessageBoxRequest> boxes = Boxes();
        ASSERT_GE(boxes.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(boxes[i].Text, "Did you retry this Update application?");
            EXPECT_EQ(boxes[i].Caption, "information");
            EXPECT_EQ(boxes[i].Flags, 68);
        }
        EXPECT_EQ(form_->DefaultSettingRequested, c.defaultSet);
        EXPECT_EQ(form_->CheckBox1.Checked(), c.defaultSet);
        const std::vector<std::string> lines = device_->CommandLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "EXCM w_stupall"), c.defaultSet ? 2 : 0);
        // The run completed either way: both switches are reset.
        EXPECT_EQ(Setting("SWITCH", "UPDATECOMP"), "TRUE");
        EXPECT_EQ(Setting("DEFSET", "VER1XX"), "FALSE");
        EXPECT_EQ(boxes.back().Text, kUpgradeEnded);
        TearDown();
        SetUp();
    }
}

// A version-10 identity alone requests the default setting, with no switch in the settings file.
TEST_F(UpdateRunTest, Version10IdentityRequestsTheDefaultSetting) {
    KeepUpdateFiles({});
    std::string identity = "VX-T4: 10.1.2.A00001";
    // The identity is padded with spaces to 34 characters, so the four appended characters start
    // at offset 34.
    identity.resize(34, ' ');
    StartDevice({.identity = identity + "0100"});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_TRUE(form_->DefaultSettingRequested);
    EXPECT_TRUE(form_->CheckBox1.Checked());
    EXPECT_THAT(device_->CommandLines(), Contains("EXCM w_stupall"));
    EXPECT_THAT(statusTexts_, Contains("Now Default Set..."));
    EXPECT_EQ(BoxTexts().back(), kUpgradeEnded);
}

// Parameter file "D" with w_stupall unanswered gives three boxes, the last a WARNING. The run
// neither completes nor closes by timer, so the setting stays owed, and the log file is still
// written.
TEST_F(UpdateRunTest, RefusedDefaultSettingWarnsAndKeepsItOwed) {
    WriteProgramFiles("D");
    KeepUpdateFiles({});
    StartDevice({.faults = {"silent=w_stupall"}});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(),
                ElementsAre("FTP error : EXCM w_stupall", "Defset:\"w_stupall\" error",
                            "Default Seting is failed : It is necessary to update data individually."));
    EXPECT_EQ(Boxes().back().Caption, "WARNING");
    EXPECT_FALSE(closedByTimer_);
    EXPECT_FALSE(form_->RunCompleted);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "VXFarsend.log"));
}

TEST_F(UpdateRunTest, RecentAddressesPutTheRunsAddressFirst) {
    // IP3 holds the run's address.
    WriteProgramFiles("L", {"[STARTUP]", "IP1=A", "IP2=B", "IP3=127.0.0.1", "IP4=D", "IP5=E"});
    KeepUpdateFiles({});
    StartDevice();
    RunUpdate();
    const std::vector<std::string> recent = {Setting("STARTUP", "IP1"), Setting("STARTUP", "IP2"),
                                             Setting("STARTUP", "IP3"), Setting("STARTUP", "IP4"),
                                             Setting("STARTUP", "IP5")};
    // The run's address moves to the front and the other four keep their order; nothing is
    // dropped, because the address was already in the list.
    EXPECT_THAT(recent, ElementsAre("127.0.0.1", "A", "B", "D", "E"));
}

} // namespace
