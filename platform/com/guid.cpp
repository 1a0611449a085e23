/*
 * Converts a GUID to and from its 36-digit dashed text form. Formatting uses snprintf; parsing
 * moves a cursor that ReadHex and ReadDash advance only when they succeed.
 */
#include "platform/com/guid.h"

#include <cstdio>

std::string GuidToRegistryString(const GUID& guid) {
    // Room for 38 characters plus the terminating zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

namespace {

// Reads exactly `digits` hex digits into a 64-bit value, then narrows it to T; on a bad digit
// nothing is consumed and `out` is left unchanged.
template <typename T> bool ReadHex(std::string_view& text, std::size_t digits, T& out) {
    if (text.size() < digits)
        return false;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[i];
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            return false;
        value = value << 4 | static_cast<std::uint64_t>(nibble);
    }
    out = static_cast<T>(value);
    text.remove_prefix(digits);
    return true;
}

bool ReadDash(std::string_view& text) {
    if (text.empty() || text.front() != '-')
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<GUID> GuidFromString(std::string_view text) {
    // Only a 38-character string with both braces is stripped; any other input must already be
    // exactly 36 characters.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return std::nullopt;
    GUID guid;
    if (!ReadHex(text, 8, guid.Data1) || !ReadDash(text) || !ReadHex(text, 4, guid.Data2) ||
        !ReadDash(text) || !ReadHex(text, 4, guid.Data3) || !ReadDash(text) ||
        !ReadHex(text, 2, guid.Data4[0]) || !ReadHex(text, 2, guid.Data4[1]) || !ReadDash(text))
        return std::nullopt;
    // The last group is twelve digits read as six bytes. The 8+4+4+4+12 digits plus four dashes
    // use all 36 characters, so no trailing text can remain.
    for (std::size_t i = 2; i < 8; ++i)
        if (!ReadHex(text, 2, guid.Data4[i]))
            return std::nullopt;
    return guid;
}
