#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A BSTR points at UTF-16 text that is preceded by its byte length (32 bits) and followed by a
// 16-bit terminator. A null BSTR is a valid empty string. Whoever receives one from a getter frees it.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, std::uint32_t length);
// `bytes` may be odd; the copy is still terminated by two zero bytes.
BSTR SysAllocStringByteLen(const char* bytes, std::uint32_t length);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);
std::uint32_t SysStringByteLen(BSTR text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
BSTR BstrFromUtf8(std::string_view text);
std::string BstrToUtf8(BSTR text);
inline std::u16string_view BstrView(BSTR text) {
    return {text ? text : u"", SysStringLen(text)};
}

// Owns one BSTR and frees it at the end of its scope.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(BSTR owned) : text_(owned) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return text_; }
    BSTR* Out() {
        Reset();
        return &text_;
    }
    BSTR Release() {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }
    void Reset(BSTR owned = nullptr) {
        SysFreeString(text_);
        text_ = owned;
    }

private:
    BSTR text_ = nullptr;
};
