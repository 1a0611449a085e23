#pragma once

#include <cstdint>

namespace gdi {

// Milliseconds since the system started, wrapping at 2^32 (about 49.7 days).
std::uint32_t GetTickCount();

} // namespace gdi
