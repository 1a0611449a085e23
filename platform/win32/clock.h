#pragma once

#include <chrono>

namespace win32 {

// Every wait of the program goes through this clock. The scale is 1 for real devices; simulated
// devices and tests shrink it, and 0 makes every wait zero.
void SetTimeScale(double scale);
double TimeScale();

std::chrono::milliseconds Scaled(std::chrono::milliseconds wait);

// Blocks the calling thread for `milliseconds`, scaled.
void Sleep(unsigned milliseconds);

} // namespace win32
