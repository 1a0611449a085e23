/*
 * Reads the steady clock and truncates its millisecond count to 32 bits, so the value wraps.
 */
#include "platform/gdi/tick_count.h"

#include <chrono>

namespace gdi {

std::uint32_t GetTickCount() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

} // namespace gdi
