#pragma once

// The control's stream format: a 32-bit version, the extent's two 32-bit numbers, then each
// property as a serialised VARIANT (16-bit type, then the value; a string as a 32-bit byte count
// that includes its 2-byte terminator, then the UTF-16 bytes with the terminator; a null string as
// a count of 0). Little-endian throughout.

#include "platform/com/stream.h"
#include "platform/com/variant.h"

#include <array>

namespace viewer {

constexpr std::uint32_t kStreamVersion = 0x0710;
constexpr std::size_t kPersistedProperties = 7; // dispids 1 to 7, in that order

struct PersistedState {
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::array<Variant, kPersistedProperties> properties;
};

// Reads the whole state. E_FAIL for a newer version, a truncated stream, a type other than
// VT_I2, VT_I4, VT_R4 and VT_BSTR, or an odd string count. A string's count is trusted only as far
// as the stream holds bytes: what is read never takes more memory than the stream's own length.
HRESULT ReadPersistedState(IStream* stream, PersistedState& state);
HRESULT WritePersistedState(IStream* stream, const PersistedState& state);
// The byte size WritePersistedState writes.
std::uint64_t PersistedSize(const PersistedState& state);

} // namespace viewer
