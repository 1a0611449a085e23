/*
 * Allocates, measures and frees length-prefixed UTF-16 strings held in one malloc block, and
 * converts between UTF-8 and UTF-16 so such strings can be built from, and read back as,
 * std::string. Every allocator goes through Allocate. SysFreeString and SysStringByteLen step back
 * from the pointer by the prefix size to reach the block start and the stored length, so they work
 * only on pointers made here. Bad or truncated input in either converter becomes U+FFFD, never an
 * error.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// Size of the stored byte length; the returned pointer lies this many bytes into the block.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Layout: [byte length][text bytes][two zero bytes]; the BSTR points just past the length.
BSTR Allocate(const void* bytes, std::uint32_t byteLength) {
    // The sum is done in std::size_t, and the callers' limits keep it from wrapping.
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + std::size_t{byteLength} + 2));
    if (!block)
        return nullptr;
    std::memcpy(block, &byteLength, kPrefix);
    // A null source gives a zero-filled string of the requested length.
    if (bytes)
        std::memcpy(block + kPrefix, bytes, byteLength);
    else
        std::memset(block + kPrefix, 0, byteLength);
    // The terminator follows the byte length, so an odd length such as 5 puts the two zero bytes
    // at text offsets 5 and 6.
    block[kPrefix + byteLength] = 0;
    block[kPrefix + byteLength + 1] = 0;
    return reinterpret_cast<BSTR>(block + kPrefix);
}

} // namespace

BSTR SysAllocString(LPCOLESTR text) {
    if (!text)
        return nullptr;
    // A null source returns null, the valid empty string; otherwise the length comes from scanning
    // to the first zero char16_t.
    return SysAllocStringLen(text, static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(LPCOLESTR text, std::uint32_t length) {
    // This is the largest char count whose doubled byte length, plus prefix and terminator, still
    // fits in 32 bits; a larger count returns null, just as an allocation failure does.
    if (length > (UINT32_MAX - kPrefix - 2) / 2)
        return nullptr;
    return Allocate(text, length * 2);
}

BSTR SysAllocStringByteLen(const char* bytes, std::uint32_t length) {
    if (length > UINT32_MAX - kPrefix - 2)
        return nullptr;
    return Allocate(bytes, length);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

std::uint32_t SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return length;
}

std::uint32_t SysStringLen(BSTR text) {
    // Rounds down, so an odd byte length of 5 reports 2 characters.
    return SysStringByteLen(text) / 2;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Starts as the replacement character, which is kept for a stray continuation byte or a
        // lead byte of 0xF8 or above, since those set no extra bytes.
        char32_t code = 0xFFFD;
        std::size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        }
        ++i;
        // On a missing or non-continuation byte the loop breaks before advancing, so that byte is
        // read again as the next lead. Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        for (std::size_t k = 0; k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        // Supplementary code points split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            // Four-byte sequences that decode above U+10FFFF become U+FFFD.
            out.push_back(code > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // Joins a high surrogate with a following low surrogate and skips past the low one.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // An unpaired surrogate is written as U+FFFD, the three bytes EF BF BD.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

BSTR BstrFromUtf8(std::string_view text) {
    const std::u16string wide = Utf8ToUtf16(text);
    // An empty input still allocates a zero-length string rather than returning null.
    return SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
}

std::string BstrToUtf8(BSTR text) {
    return Utf16ToUtf8(BstrView(text));
}
