/*
 * Checks the operation log helpers: the banner and the start-time line, appending lines with CR
 * LF, creating and replacing the log, backing it up to VXFarsend.logbkup, and the boxes raised
 * when a file cannot be opened. The last test checks that a window backs up the log when it is
 * destroyed after an incomplete run, and also when it ends the process. The ShellTest fixture
 * provides the scratch folder, the recorded boxes and the exit code.
 */
#include "updater/shell/operation_log.h"
#include "updater/shell/tests/shell_fixture.h"

using namespace vxfarsend;

using shelltest::ShellTest;

namespace {

TEST_F(ShellTest, BannerAndStartTimeLine) {
    EXPECT_EQ(std::string(kLogBanner).size(), 48u);
    EXPECT_EQ(std::string(kLogBanner), "***********Arvesta VX-Series Farsend**********\r\n");
    std::tm t{};
    t.tm_year = 2008 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    // Fields carry no leading zeros, so a one-digit month, minute or second prints as one digit.
    EXPECT_EQ(StartTimeLine(t), "Time when application was executed : 2008/3/7/  9:5:3");
}

TEST_F(ShellTest, LinesAreAppendedWithCrLfAndAMissingLogIsNotCreated) {
    const std::string log = (dir_ / "VXFarsend.log").string();
    ASSERT_TRUE(CreateLogWithBanner(log));
    // An empty line still appends CR LF, and a line that already ends in CR LF gets a second one.
    EXPECT_TRUE(AppendLogLine(log, ""));
    EXPECT_TRUE(AppendLogLine(log, "//////////FTP Connected//////////\r\n"));
    EXPECT_EQ(vxtest::ReadFile(log),
              std::string(kLogBanner) + "\r\n//////////FTP Connected//////////\r\n\r\n");
    // Creating the log again truncates it back to the banner alone.
    ASSERT_TRUE(CreateLogWithBanner(log));
    EXPECT_EQ(vxtest::ReadFile(log), kLogBanner) << "a new log replaces the old one";
    EXPECT_TRUE(boxes_->Boxes().empty());

    std::filesystem::remove(log);
    // Appending to a missing log fails without creating it, and raises a single box even though it
    // retries.
    EXPECT_FALSE(AppendLogLine(log, "lost"));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP}}))
        << "one box after the retry";
}

TEST_F(ShellTest, ALogThatCannotBeCreatedIsReported) {
    std::filesystem::create_directory(dir_ / "VXFarsend.log");
    EXPECT_FALSE(CreateLogWithBanner((dir_ / "VXFarsend.log").string()));
}

TEST_F(ShellTest, BackupCases) {
    const std::string start = dir_.Path().string();
    const auto backup = dir_ / "VXFarsend.logbkup";
    vxtest::WriteFile(dir_ / "VXFarsend.log", "first run\r\n");

    // The second argument is whether the run completed and the third whether backup is on; a
    // backup happens only for an incomplete run with backup on, and each one appends the log to
    // the backup.
    BackupLog(start, true, true);
    BackupLog(start, false, false);
    EXPECT_FALSE(std::filesystem::exists(backup)) << "completed run, or backup off: nothing";

    BackupLog(start, false, true);
    vxtest::WriteFile(dir_ / "VXFarsend.log", "second run\r\n");
    BackupLog(start, false, true);
    EXPECT_EQ(vxtest::ReadFile(backup), "first run\r\nsecond run\r\n");
    EXPECT_TRUE(boxes_->Boxes().empty());

    // A missing log gives the Inputfile box, and a backup path that is a directory gives the
    // OutputFile box.
    std::filesystem::remove(dir_ / "VXFarsend.log");
    BackupLog(start, false, true);
    std::filesystem::remove(backup);
    std::filesystem::create_directory(backup);
    vxtest::WriteFile(dir_ / "VXFarsend.log", "x");
    BackupLog(start, false, true);
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"Log Buck Up Error : Inputfile", "Error", vcl::MB_ICONSTOP},
                                   {"Log Buck Up Error : OutputFile", "Error", vcl::MB_ICONSTOP}}));
}

TEST_F(ShellTest, TheWindowBacksUpAtExitAndWhenTheProcessEnds) {
    WriteParameters("L");
    vxtest::WriteFile(dir_ / "VXFarsend.log", "failed run\r\n");
    {
        const auto form = MakeWindow();
        ASSERT_TRUE(form);
    }
    // A window that never ran leaves RunCompleted as it was, and no backup is made.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "VXFarsend.logbkup")) << "no run: no backup";
    {
        const auto form = MakeWindow();
        ASSERT_TRUE(form);
        form->RunCompleted = false;
    }
    EXPECT_EQ(vxtest::ReadFile(dir_ / "VXFarsend.logbkup"), "failed run\r\n");
    {
        const auto form = MakeWindow();
        ASSERT_TRUE(form);
        form->RunCompleted = false;
        // EndProcess backs up at once and records the code; RunCompleted is set afterwards so
        // destroying the window does not append a third copy.
        form->EndProcess(1);
        EXPECT_EQ(exitCode_, 1u);
        EXPECT_EQ(vxtest::ReadFile(dir_ / "VXFarsend.logbkup"), "failed run\r\nfailed run\r\n")
            << "a run that ends the process keeps its log";
        form->RunCompleted = true;
    }
}

} // namespace
