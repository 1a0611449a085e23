#pragma once

#include "platform/gdi/gdi_types.h"

#include <span>

namespace gdi {

struct StringResource {
    UINT id;
    const char* text; // code page 932 bytes
};

// A module's string table.
using StringTable = std::span<const StringResource>;

// Copies the string `id` into `buffer` (at most size - 1 bytes, then a zero byte) and returns the
// number of bytes copied; 0, with an empty buffer, when the table has no such string.
int LoadStringA(StringTable table, UINT id, char* buffer, int size);

} // namespace gdi
