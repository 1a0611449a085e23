#pragma once

#include "platform/vcl/controls.h"

#include <functional>
#include <memory>

class QTimer;

namespace vcl {

// Ticks on the main thread one interval (scaled by the clock) after being enabled, and every
// interval while it stays enabled.
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    std::function<void()> OnTimer;

private:
    void Restart();
    int interval_ = 1000;
    bool enabled_ = false;
    std::unique_ptr<QTimer> timer_;
};

// The screen's cursor: normal or hourglass.
constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

class TScreen {
public:
    Signal Changed;
    int Cursor() const { return cursor_; }
    void SetCursor(int value);

private:
    int cursor_ = crDefault;
};

extern TScreen Screen;

} // namespace vcl
