/*
 * Tests ProgressReports against a real main window: the restart countdown, progress-bar
 * arithmetic, category label colours and the status texts of a transfer. The fixture's members are
 * built in declaration order. The scratch folder comes first, then the switch into it, then the
 * parameter file, then the window, so the window is created with VXFarsend.prm already in its
 * current folder. Report routines run on the test thread, so each effect can be checked right
 * after the call.
 */
#include "tests/support/scratch_dir.h"
#include "updater/shell/progress_reports.h"
#include "updater/shell/vx_farsend.h"
#include "updater/worker/tests/recording_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

using testing::ElementsAre;

// A main window in a scratch program folder; routines run on the calling thread.
class Reports : public ::testing::Test {
protected:
    // Returns true only so the write can initialise a member, placing it between the folder change
    // and the window's construction.
    static bool WriteParameterFile(const vxtest::ScratchDir& folder) {
        vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
        return true;
    }
    vxtest::ScratchDir folder_;
    vxtest::ChangeCurrentDir inFolder_{folder_.Path()};
    bool parameterFile_ = WriteParameterFile(folder_);
    TVXFarsend form_;
    std::shared_ptr<workertest::RecordingServices> services_ =
        std::make_shared<workertest::RecordingServices>();
    ProgressReports reports_{form_, services_};
};

// Starting from RebootWait 100, each call shows the remaining seconds and then counts down by one,
// so the texts run 100, 99, and so on down to 1.
TEST_F(Reports, CountdownShowsEverySecondAndStepsOnOddOnes) {
    form_.ProgressBar.SetMax(1000);
    form_.ProgressBar.SetPosition(0);
    form_.RebootWait = 100;
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i) {
        reports_.ShowRebootCountdown();
        texts.push_back(form_.StatusBar.SimpleText());
    }
    EXPECT_EQ(texts.front(),
              "Now Updating. Please Wait 100 sec. Then this update program will be restarted.");
    EXPECT_EQ(texts[1], "Now Updating. Please Wait 99 sec. Then this update program will be restarted.");
    EXPECT_EQ(texts.back(), "Now Updating. Please Wait 1 sec. Then this update program will be restarted.");
    // Of the 100 calls only every second one steps the bar: 50 steps of 5 from 0 make 250.
    EXPECT_EQ(form_.ProgressBar.Position(), 50 * 5);
    EXPECT_EQ(form_.RebootWait, 0);
}

TEST_F(Reports, ProgressOperations) {
    form_.ProgressBar.SetMax(300);
    form_.ProgressBar.SetPosition(120);
    // From 120, StepBy(25) and one StepOnce end at 150, so a single step here is 5.
    const int saved = reports_.SaveProgress();
    reports_.StepBy(25);
    reports_.StepOnce();
    EXPECT_EQ(form_.ProgressBar.Position(), 150);
    reports_.RestoreProgress(saved);
    EXPECT_EQ(form_.ProgressBar.Position(), 120);
    // StepToEnd moves the position to the maximum, 300.
    reports_.StepToEnd();
    EXPECT_EQ(form_.ProgressBar.Position(), 300);
    // The maximum grows by the amount given: 300 + 55 = 355.
    reports_.AddToMaximum(55);
    EXPECT_EQ(form_.ProgressBar.Max(), 355);
}

// WEB1 is shown by LD5; LD4, whose category was not enabled, must keep the grey read from LD[0]
// before any marking.
TEST_F(Reports, LabelsTurnBlueWhenFoundAndBoldWhileSent) {
    std::array<bool, kCategoryCount> enabled{};
    enabled[Index(Category::WEB1)] = true;
    // The grey is taken before any marking, as the colour every label starts with.
    const vcl::TColor grey = form_.LD[0]->FontColor();
    reports_.MarkEnabledCategories(enabled);
    reports_.MarkCategoryActive(Category::WEB1);
    EXPECT_TRUE(form_.LD5.FontBold());
    reports_.MarkCategoryDone(Category::WEB1);
    EXPECT_FALSE(form_.LD5.FontBold());
    EXPECT_EQ(form_.LD5.FontColor(), vcl::clBlue);
    EXPECT_EQ(form_.LD4.FontColor(), grey);
}

TEST_F(Reports, StatusTextsOfTheTransfer) {
    std::vector<std::string> texts;
    // Every text set is recorded, including ones overwritten at once; the connection is kept for
    // the whole test.
    auto connection = form_.StatusBar.TextSet.Connect([&] { texts.push_back(form_.StatusBar.SimpleText()); });
    reports_.Show(RunStatus::Transmitting);
    // File indices 0 to 2 are shown numbered from 1.
    for (int i = 0; i < 3; ++i)
        reports_.ShowTransmittingFile(i);
    // WEB1 gives "Datas", SIP with index 1 gives "Data2" and FONT gives plain "Data", as the
    // expected list shows.
    reports_.ShowApplying(Category::WEB1);
    reports_.ShowApplying(Category::SIP, 1);
    reports_.ShowApplying(Category::FONT);
    reports_.ShowRunFailed();
    EXPECT_THAT(
        texts,
        ElementsAre("Transmitting Of Data", "Transmitting Of Data1", "Transmitting Of Data2",
                    "Transmitting Of Data3", "Updating Of Datas", "Updating Of Data2", "Updating Of Data",
                    "Update Failed : Please press \"exit\" button. Then Restart VX-T4 and this update "
                    "application."));
    // The failure text also turns the status bar red.
    EXPECT_EQ(form_.StatusBar.Color(), vcl::clRed);
}

} // namespace
