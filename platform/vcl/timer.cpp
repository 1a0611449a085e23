/*
 * Wraps a QTimer: each change of interval or enabled state stops it and starts it again, so the
 * next tick comes one full scaled interval later. Ticks call OnTimer through Application.Guard.
 * Also defines the global Screen, whose Changed signal fires only when the cursor really changes.
 */
#include "platform/vcl/timer.h"

#include "platform/vcl/application.h"
#include "platform/win32/clock.h"

#include <QTimer>

namespace vcl {

TScreen Screen;

void TScreen::SetCursor(int value) {
    if (cursor_ == value)
        return;
    cursor_ = value;
    Changed.Emit();
}

TTimer::TTimer() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // An exception must not leave through the event loop: the application's box shows it.
        if (OnTimer)
            Application.Guard(OnTimer);
    });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool value) {
    enabled_ = value;
    Restart();
}

void TTimer::Restart() {
    timer_->stop();
    if (enabled_) {
        // With an interval of 1000 and a time scale of 0.01, the QTimer runs at 10 ms. A scale of
        // 0 gives a 0 ms interval.
        const auto wait = win32::Scaled(std::chrono::milliseconds(interval_));
        timer_->start(static_cast<int>(wait.count()));
    }
}

} // namespace vcl
