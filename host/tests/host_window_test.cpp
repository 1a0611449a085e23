// t4host's window under the offscreen platform: the title follows what the control is told, F11
// switches full screen, Ctrl+S saves the picture in the current folder and says where.
#include "host/host_window.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "tests/support/scratch_dir.h"
#include "viewer/receiver/viewer_messages.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using gditest::PumpUntil;
using gditest::RecordingWindow;

// Chosen as -1 so it cannot be mistaken for the non-negative state codes the table uses.
constexpr gdi::LPARAM kFrame = -1; // in the table: a WM_FRAME_READY instead of a state code

TEST(HostWindow, TitleNamesTheDeviceAndTheControlsStateText) {
    // Each case posts the listed messages to the control's window and expects a title. With
    // nothing posted the title reads Connecting Server, and an empty address drops the address
    // part. A frame after state 0 leaves only the address, while after state 1 the state text
    // stays.
    const struct {
        QString address;
        std::vector<gdi::LPARAM> posted;
        QString title;
    } cases[] = {
        {"192.168.0.2", {}, "192.168.0.2 - Connecting Server - t4host"},
        {"", {}, "Connecting Server - t4host"},
        {"192.168.0.2", {0}, "192.168.0.2 - New Image Receive Wait - t4host"},
        {"192.168.0.2", {0, kFrame}, "192.168.0.2 - t4host"},
        {"192.168.0.2", {1, kFrame}, "192.168.0.2 - Connecting Server - t4host"},
        {"192.168.0.2", {0, kFrame, 7}, "192.168.0.2 - Receive Error - t4host"},
        {"192.168.0.2", {6}, "192.168.0.2 - Receive Error(UDP) - t4host"},
        {"192.168.0.2", {2}, "192.168.0.2 - Socket Create Error - t4host"},
    };
    // A fresh window per case, so no title carries over from the previous one.
    for (const auto& c : cases) {
        host::HostWindow window(c.address);
        RecordingWindow control; // stands for the control's window
        for (const gdi::LPARAM posted : c.posted)
            ASSERT_TRUE(posted == kFrame
                            ? gdi::PostMessage(control.Handle(), viewer::WM_FRAME_READY, 0, 0)
                            : gdi::PostMessage(control.Handle(), viewer::WM_RECEIVER_STATE, 0, posted));
        // The title is read only once every posted message has been dispatched to the control's
        // window.
        ASSERT_TRUE(PumpUntil([&] { return control.Messages().size() == c.posted.size(); }));
        EXPECT_EQ(window.windowTitle(), c.title) << c.title.toStdString();
    }
}

TEST(HostWindow, F11SwitchesFullScreenOnAndOff) {
    host::HostWindow window("127.0.0.1");
    window.show();
    window.activateWindow();
    // Key clicks reach the window only when it is active, so the test stops here if activation
    // never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_TRUE(window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_FALSE(window.isFullScreen());
}

TEST(HostWindow, CtrlSSavesTheAreaAsPngNamedByTheTimeAndShowsThePath) {
    vxtest::ScratchDir folder;
    // With the scratch folder current, the picture saved in the current folder lands inside it.
    vxtest::ChangeCurrentDir inFolder(folder.Path());
    host::HostWindow window("127.0.0.1");
    window.resize(320, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    const QStringList saved = QDir(QString::fromStdString(folder.Path().string())).entryList({"*.png"});
    ASSERT_EQ(saved.size(), 1);
    // The expected name is t4host-, eight digits, a dash, six digits, then .png.
    EXPECT_TRUE(QRegularExpression("^t4host-[0-9]{8}-[0-9]{6}\\.png$").match(saved.first()).hasMatch())
        << saved.first().toStdString();
    const QString path = QDir::current().absoluteFilePath(saved.first());
    // The saved picture must have the size the window was resized to above.
    EXPECT_EQ(QImage(path).size(), QSize(320, 240));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Saved " + path);
}

TEST(HostWindow, NotRegisteredShowsTheCommandInsteadOfAnEmptyArea) {
    host::HostWindow window("127.0.0.1");
    // Expects exactly one label in the control area, visible, quoting the command, and a title
    // that names the unregistered ProgID.
    window.ShowNotRegistered("t4host --register /opt/vx/lib/libT4.so");
    const auto labels = window.ControlArea().findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.first()->isVisibleTo(&window));
    EXPECT_TRUE(labels.first()->text().contains("t4host --register /opt/vx/lib/libT4.so"));
    EXPECT_EQ(window.windowTitle(), "T4.ImageView not registered - t4host");
}

} // namespace
