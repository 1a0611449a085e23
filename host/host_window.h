#pragma once

// t4host's window: the control over the whole of its area, a title that names the device and the
// control's state, F11 for full screen and Ctrl+S for a PNG snapshot in the current folder.

#include "viewer/receiver/viewer_messages.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <cstdint>

namespace host {

class HostWindow final : public QMainWindow {
public:
    // `address`: the device the control is pointed at, as the title shows it (may be empty).
    explicit HostWindow(QString address);
    ~HostWindow() override;

    // Where the control goes.
    QWidget& ControlArea() { return area_; }
    // Shows, where the control would be, that it is not registered and the command that does it.
    void ShowNotRegistered(const QString& registerCommand);
    // Saves what the screen shows of the control's area as PNG; false when it cannot be written.
    bool SaveSnapshot(const QString& file);
    // The name Ctrl+S saves to: the date and time, in the current folder.
    static QString SnapshotName();

private:
    void FollowReceiverState(std::int32_t code);
    void FollowFrame();
    void UpdateTitle();
    void ToggleFullScreen();
    void SaveSnapshotNow();
    void ShowStatus(const QString& text);

    QString address_;
    QWidget area_;
    QLabel message_;
    QStatusBar* statusBar_ = nullptr;
    std::int32_t state_ = viewer::kConnecting; // the control's code until it posts another
    bool hasPicture_ = false;
};

} // namespace host
