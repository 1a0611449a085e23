#include "host/host_window.h"

#include "platform/gdi/window.h"
#include "viewer/display/viewer_strings.h"

#include <QDateTime>
#include <QDir>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace host {

namespace {

constexpr int kStatusMilliseconds = 10000;

} // namespace

HostWindow::HostWindow(QString address) : address_(std::move(address)) {
    setCentralWidget(&area_);
    // The layout holds only the message; the control's window is placed by its site.
    auto* layout = new QVBoxLayout(&area_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&message_);
    message_.setWordWrap(true);
    message_.setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_.setMargin(16);
    message_.hide();
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(shortcut, &QShortcut::activated, this, &HostWindow::ToggleFullScreen);
    shortcut = new QShortcut(QKeySequence::Save, this);
    connect(shortcut, &QShortcut::activated, this, &HostWindow::SaveSnapshotNow);
    // The control reports its state only to its own window; the title follows it there.
    gdi::SetMessageHook([this](gdi::HWND, gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) {
        if (message == viewer::WM_RECEIVER_STATE)
            FollowReceiverState(static_cast<std::int32_t>(lParam));
        else if (message == viewer::WM_FRAME_READY)
            FollowFrame();
    });
    UpdateTitle();
}

HostWindow::~HostWindow() {
    gdi::SetMessageHook(nullptr);
}

void HostWindow::ShowNotRegistered(const QString& registerCommand) {
    message_.setText("The viewer control T4.ImageView is not registered, so there is nothing to show.\n\n"
                     "Register it once with:\n    " +
                     registerCommand + "\n\nthen start t4host again.");
    message_.show();
    setWindowTitle("T4.ImageView not registered - t4host");
}

bool HostWindow::SaveSnapshot(const QString& file) {
    const QPoint origin = area_.mapTo(this, QPoint(0, 0));
    return screen()
        ->grabWindow(winId(), origin.x(), origin.y(), area_.width(), area_.height())
        .save(file, "PNG");
}

QString HostWindow::SnapshotName() {
    return QDir::current().absoluteFilePath(
        "t4host-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".png");
}

void HostWindow::FollowReceiverState(std::int32_t code) {
    state_ = code;
    hasPicture_ = false; // every state the control is told clears its picture
    UpdateTitle();
}

void HostWindow::FollowFrame() {
    if (hasPicture_ || state_ != viewer::kConnected)
        return;
    hasPicture_ = true;
    UpdateTitle();
}

void HostWindow::UpdateTitle() {
    char text[256];
    QStringList parts;
    if (!address_.isEmpty())
        parts << address_;
    if (viewer::LoadStateText(state_, hasPicture_, text) > 0)
        parts << QString::fromLatin1(text);
    parts << "t4host";
    setWindowTitle(parts.join(" - "));
}

void HostWindow::ToggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// The status bar is there only while it has something to say, so the control keeps the whole
// window otherwise (and a snapshot's size is the window's).
void HostWindow::ShowStatus(const QString& text) {
    if (!statusBar_) {
        statusBar_ = statusBar();
        connect(statusBar_, &QStatusBar::messageChanged, statusBar_,
                [bar = statusBar_](const QString& message) { bar->setVisible(!message.isEmpty()); });
    }
    statusBar_->show();
    statusBar_->showMessage(text, kStatusMilliseconds);
}

void HostWindow::SaveSnapshotNow() {
    const QString file = SnapshotName();
    ShowStatus(SaveSnapshot(file) ? "Saved " + file : "Cannot save " + file);
}

} // namespace host
