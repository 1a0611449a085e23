/*
 * Runs MainWindowView against a real TVXFarsend form inside a scratch directory. The tests check
 * the texts and states the widgets take from the model, how the widgets follow later model
 * changes, and how keys and menu actions reach the model. They also cover the version box. A
 * global gtest environment creates one QApplication for the whole run. Each test changes into the
 * scratch directory, writes the files the form reads, and records message boxes instead of showing
 * them.
 */
#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/message_box.h"
#include "tests/support/scratch_dir.h"
#include "updater/shell/about_box.h"
#include "updater/shell/vx_farsend.h"
#include "updater/views/about_box_view.h"
#include "updater/views/main_window_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace vxfarsend;

namespace {

// The application object ends with the test program's run, before the static destructors, among
// which Qt's GUI objects must not be torn down.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "views_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }
    std::unique_ptr<QApplication> app_;
};

// Registering during static initialisation hands the environment to gtest, which owns it; the
// pointer is kept so that App can reach the QApplication.
auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Valid only between the environment's SetUp and TearDown, which is while the tests run.
QApplication& App() {
    return *static_cast<ApplicationEnvironment*>(environment)->app_;
}

class MainWindowViewTest : public ::testing::Test {
protected:
    // dir_ is declared before cwd_, so the scratch directory exists before cwd_ changes into it,
    // and the form's relative file names resolve inside it.
    MainWindowViewTest() : cwd_(dir_.Path()) {
        // Dereferences the environment's QApplication before any form or widget is made.
        App();
        vcl::Application.Title = "VXFarsend";
        vcl::Application.Initialize("VXFarsend");
        // Every test starts from the same parameter file and writes its own ini file before making
        // the form.
        vxtest::WriteFile(dir_ / "VXFarsend.prm", "D\r\n");
    }

    // A missing widget is reported by name as a non-fatal failure, and the caller gets null.
    template <class Widget> Widget* Find(QWidget& window, const char* name) {
        auto* widget = window.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Finds a top-level menu whose title matches exactly, ampersands included, then an action
    // inside it with exactly that text; returns null if either one is absent.
    QAction* MenuAction(QMainWindow& window, const QString& menu_title, const QString& text) {
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == menu_title && menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == text)
                        return action;
        return nullptr;
    }

    vxtest::ScratchDir dir_;
    vcl::ScopedRecordingResponder boxes_;

private:
    vxtest::ChangeCurrentDir cwd_;
};

// With only this setting in the ini file, every text and state checked below comes from the form
// model through the bindings after Show.
TEST_F(MainWindowViewTest, ShowsTheMainWindowWithItsTexts) {
    vxtest::WriteFile(dir_ / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    TVXFarsend form;
    MainWindowView view(form);
    form.Show();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "VXFarsend");
    EXPECT_EQ(Find<QLabel>(view, "Label1")->text(), "VX UPDATE  [Update VX-Files]");
    EXPECT_EQ(Find<QLabel>(view, "Label2")->text(), "Caution: Don't turn off the power or ");
    EXPECT_EQ(Find<QLabel>(view, "Label3")->text(), "pull out the cable while executing !!");
    EXPECT_EQ(Find<QLabel>(view, "Label4")->text(), "IP ADDRESS");
    EXPECT_EQ(Find<QLabel>(view, "Label5")->text(), "VXT4 :");
    EXPECT_EQ(Find<QLabel>(view, "VBE")->text(), "Version Before Execution:");
    EXPECT_EQ(Find<QLabel>(view, "Label8")->text(), "DATA :");
    EXPECT_EQ(Find<QLabel>(view, "Label6")->text(), "0%");
    EXPECT_EQ(Find<QLabel>(view, "Label7")->text(), "100%");
    EXPECT_FALSE(Find<QLabel>(view, "VAE")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(view, "KOADS")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(view, "KOBDS")->isEnabled());
    EXPECT_EQ(Find<QPushButton>(view, "UPDATE")->text(), "Update");
    EXPECT_EQ(Find<QPushButton>(view, "EXIT")->text(), "Exit");
    EXPECT_FALSE(Find<QPushButton>(view, "SFButton")->isVisible());
    auto* check = Find<QCheckBox>(view, "CheckBox1");
    EXPECT_EQ(check->text(), "Default Setting");
    EXPECT_TRUE(check->isChecked());
    auto* host = Find<QComboBox>(view, "IPHost");
    EXPECT_EQ(host->currentText(), "192.168.20.2");
    EXPECT_EQ(host->count(), 5);
    // LD1 through LD13 each start with their number as text and a grey text colour; only LD13
    // loses its hint, in the view.
    for (int i = 1; i <= 13; ++i) {
        auto* label = Find<QLabel>(view, ("LD" + std::to_string(i)).c_str());
        EXPECT_EQ(label->text(), QString::number(i));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    }
    EXPECT_EQ(Find<QLabel>(view, "LD1")->toolTip(), "CPU Update");
    EXPECT_EQ(Find<QLabel>(view, "LD13")->toolTip(), "") << "the thirteenth hint is not shown";
    EXPECT_NE(MenuAction(view, "File(&F)", "Close(&C)"), nullptr);
    EXPECT_NE(MenuAction(view, "Help(&H)", "Windows FireWall (WinXP,Vista)(&Z)"), nullptr);
    EXPECT_NE(MenuAction(view, "Help(&H)", "Version(&A)"), nullptr);
    // The Setting menu is found by position, as the third entry of the menu bar.
    EXPECT_FALSE(view.menuBar()->actions().at(2)->isVisible()) << "USER mode hides the Setting menu";
}

// Each change below is made on the model after Show, and the widgets are checked right afterwards
// without running the event loop.
TEST_F(MainWindowViewTest, FollowsTheRunsChangesToTheModel) {
    vxtest::WriteFile(dir_ / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    TVXFarsend form;
    MainWindowView view(form);
    form.Show();
    form.StatusBar.SetSimpleText(
        "Update Failed : Please press \"exit\" button. Then Restart VX-T4 and this update application.");
    form.StatusBar.SetColor(vcl::clRed);
    form.LD5.SetFontColor(vcl::clBlue);
    form.LD5.SetFontBold(true);
    form.ProgressBar.SetMax(36);
    // One StepBy of 30 leaves the bar at 30 out of a maximum of 36.
    form.ProgressBar.StepBy(30);
    form.KOBDS.SetText("VX-T4: 3.1.0.0a  ");
    form.KOADS.SetVisible(true);
    form.UPDATE.SetEnabled(false);
    EXPECT_EQ(
        view.statusBar()->currentMessage(),
        "Update Failed : Please press \"exit\" button. Then Restart VX-T4 and this update application.");
    EXPECT_EQ(view.statusBar()->palette().color(QPalette::Window), QColor(Qt::red));
    auto* ld5 = Find<QLabel>(view, "LD5");
    EXPECT_EQ(ld5->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(ld5->font().bold());
    auto* bar = Find<QProgressBar>(view, "ProgressBar");
    EXPECT_EQ(bar->maximum(), 36);
    EXPECT_EQ(bar->value(), 30);
    EXPECT_EQ(Find<QLineEdit>(view, "KOBDS")->text(), "VX-T4: 3.1.0.0a  ");
    EXPECT_TRUE(Find<QLineEdit>(view, "KOADS")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(view, "UPDATE")->isEnabled());

    // Typed text reaches the model, CP932 on the model's side.
    Find<QComboBox>(view, "IPHost")->setEditText(QString::fromUtf8("127.0.0.1 \xE3\x83\x86"));
    EXPECT_EQ(form.IPHost.Text(), "127.0.0.1 \x83\x65");
}

// A directory where the log file should be makes the run stop when opening its log. That shows
// exactly one error box and returns the form to idle.
TEST_F(MainWindowViewTest, EnterInTheAddressBoxPressesUpdate) {
    vxtest::WriteFile(dir_ / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    std::filesystem::create_directory(dir_ / "VXFarsend.log"); // refuses the run at its log
    TVXFarsend form;
    MainWindowView view(form);
    form.Show();
    QLineEdit* edit = Find<QComboBox>(view, "IPHost")->lineEdit();
    // A plain letter must not start a run, so no box is recorded after it; only Return does.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(edit, &letter);
    EXPECT_TRUE(boxes_->Boxes().empty());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP}}));
    EXPECT_TRUE(Find<QPushButton>(view, "UPDATE")->isEnabled()) << "refused: idle again";
}

// An Administrator USER entry shows the search button and the Setting menu, and each toggle writes
// ON or OFF back to the ini file.
TEST_F(MainWindowViewTest, TheSettingMenuTogglesWithCheckMarksAndTheVersionBoxShowsItsTexts) {
    vxtest::WriteFile(
        dir_ / "VXFarsend.ini",
        "[STARTUP]\r\nVersion=2.4.0\r\n[SETTING]\r\nCF_USB_Warning=OFF\r\nUSER=Administrator\r\n");
    TVXFarsend form;
    MainWindowView view(form);
    form.Show();
    EXPECT_TRUE(Find<QPushButton>(view, "SFButton")->isVisible());
    QAction* reboot = MenuAction(view, "Setting", "Reboot Warning");
    ASSERT_NE(reboot, nullptr);
    EXPECT_TRUE(reboot->isChecked());
    reboot->trigger();
    EXPECT_FALSE(reboot->isChecked());
    EXPECT_EQ(vcl::TIniFile((dir_ / "VXFarsend.ini").string()).ReadString("SETTING", "RebootWarning", ""),
              "OFF");

    // Lower-case "off" counts as on: checked, and one toggle writes "OFF".
    vcl::TIniFile((dir_ / "VXFarsend.ini").string()).WriteString("SETTING", "BKUPLOG", "off");
    // A second form and view read the ini file as changed; the first view is still alive.
    TVXFarsend again;
    MainWindowView again_view(again);
    QAction* backup = MenuAction(again_view, "Setting", "Buck Up LOG");
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isChecked());
    backup->trigger();
    EXPECT_FALSE(backup->isChecked());
    EXPECT_EQ(vcl::TIniFile((dir_ / "VXFarsend.ini").string()).ReadString("SETTING", "BKUPLOG", ""), "OFF");
    // RebootWarning is already OFF from the first toggle, so one trigger here turns it back on.
    reboot = MenuAction(again_view, "Setting", "Reboot Warning");
    reboot->trigger();
    EXPECT_TRUE(reboot->isChecked());
    EXPECT_EQ(vcl::TIniFile((dir_ / "VXFarsend.ini").string()).ReadString("SETTING", "RebootWarning", ""),
              "ON");

    // The about box takes the form's AppVersion, and its view is checked before it is ever shown.
    TAboutBox about(form.AppVersion);
    AboutBoxView about_view(about);
    EXPECT_EQ(about_view.windowTitle(), "Version Information");
    EXPECT_EQ(Find<QLabel>(about_view, "ProductName")->text(), "Product Name : ");
    EXPECT_EQ(Find<QLabel>(about_view, "LProductName")->text(), "VXFarsend");
    EXPECT_EQ(Find<QLabel>(about_view, "Version")->text(), "Version         :");
    EXPECT_EQ(Find<QLabel>(about_view, "LVersion")->text(), "2.4.0");
    EXPECT_EQ(Find<QPushButton>(about_view, "OKButton")->text(), "OK");

    // Shown modally, it reads the version again; OK closes it.
    vcl::TIniFile((dir_ / "VXFarsend.ini").string()).WriteString("STARTUP", "Version", "2.5.0");
    // The zero-delay timer fires inside the modal loop that VersionA1.Click starts. It checks the
    // re-read version, then presses OK, and Click returns only after that loop ends.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(about_view.isVisible());
        EXPECT_EQ(Find<QLabel>(about_view, "LVersion")->text(), "2.5.0");
        Find<QPushButton>(about_view, "OKButton")->click();
    });
    form.AboutBox = &about;
    form.VersionA1.Click();
    // Once OK ends the modal loop, the box is hidden.
    EXPECT_FALSE(about_view.isVisible());
}

} // namespace
