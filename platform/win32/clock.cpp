/*
 * Keeps one time scale for the whole process in an atomic, so any thread may read it while tests
 * change it. Scaled multiplies a wait by the scale and rounds it to whole milliseconds, and Sleep
 * skips waits that come out as zero.
 */
#include "platform/win32/clock.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace win32 {
namespace {
std::atomic<double> time_scale{1.0};
}

void SetTimeScale(double scale) {
    // Zero, negative and NaN scales all become 0.0, because NaN > 0 is false.
    time_scale = scale > 0 ? scale : 0.0;
}

double TimeScale() {
    return time_scale;
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds wait) {
    // For example, 15 ms at scale 0.1 is 1.5, which llround makes 2 ms.
    return std::chrono::milliseconds(std::llround(static_cast<double>(wait.count()) * time_scale));
}

void Sleep(unsigned milliseconds) {
    const auto wait = Scaled(std::chrono::milliseconds(milliseconds));
    if (wait.count() > 0)
        std::this_thread::sleep_for(wait);
}

} // namespace win32
