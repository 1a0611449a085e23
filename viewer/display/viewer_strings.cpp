/*
 * Serves the viewer's string table and turns a receiver state code into display text: the code
 * picks an entry of kStateTexts, whose string is loaded and may get "(UDP)" appended, while code 0
 * gives no text when a picture is shown.
 */
#include "viewer/display/viewer_strings.h"

#include "viewer/receiver/viewer_messages.h"

#include <cstring>
#include <iterator>

namespace viewer {
namespace {

constexpr gdi::StringResource kStrings[] = {
    {100, "T4"},
    {101, "Connecting Server"},
    {102, "New Image Receive Wait"},
    {103, "Socket Create Error"},
    {104, "Receive Error"},
    {105, "UDP bind Error"},
    {106, "Multicast Setting Error"},
};

struct StateText {
    gdi::UINT stringId;
    bool udp; // followed by "(UDP)", without a space
};

// Indexed by ReceiverState code; id 0 = no text.
constexpr StateText kStateTexts[] = {
    {102, false}, {101, false}, {103, false}, {103, true},
    {105, false}, {106, false}, {104, true},  {104, false},
};

} // namespace

gdi::StringTable ViewerStringTable() {
    return kStrings;
}

int LoadStateText(std::int32_t code, bool hasPicture, char (&buffer)[256]) {
    buffer[0] = '\0';
    // Codes outside the table's eight entries (0 to 7) leave the buffer empty and return 0.
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(kStateTexts)))
        return 0;
    if (code == 0 && hasPicture)
        return 0;
    const StateText& text = kStateTexts[code];
    int length = gdi::LoadStringA(ViewerStringTable(), text.stringId, buffer, sizeof buffer);
    if (text.udp) {
        // The limit is the room left after the loaded text, less one byte for the terminator; a
        // 15-byte text leaves 240 bytes for the five characters.
        std::strncat(buffer, "(UDP)", sizeof buffer - 1 - static_cast<std::size_t>(length));
        // Measured again rather than adding 5, so a cut suffix still gives the true length.
        length = static_cast<int>(std::strlen(buffer));
    }
    return length;
}

bool IsDatagramState(std::int32_t code) {
    return code >= kUdpSocketError && code <= kUdpReceiveError;
}

} // namespace viewer
