#pragma once

// The control library's string table and the state texts drawn from it.

#include "platform/gdi/string_table.h"

#include <cstdint>

namespace viewer {

// Ids 100 to 106: the project name and the six state texts.
gdi::StringTable ViewerStringTable();

// The text shown for a ReceiverState code into `buffer` (256 bytes); an empty text when the code
// shows none (code 0 with a picture, unknown codes). Returns its length.
int LoadStateText(std::int32_t code, bool hasPicture, char (&buffer)[256]);

// The codes of the datagram side (3 to 6), whose failures leave the TCP stream running.
bool IsDatagramState(std::int32_t code);

} // namespace viewer
