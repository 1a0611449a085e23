/*
 * Converts code page 932 bytes to a QString through one iconv call into a UTF-16LE buffer. If the
 * converter cannot be opened, the bytes are read as Latin-1 instead.
 */
#include "platform/gdi/code_page.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace gdi {

QString FromCodePage932(std::string_view bytes) {
    const iconv_t converter = iconv_open("UTF-16LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Each input byte gives at most one UTF-16 unit.
    std::vector<char16_t> units(bytes.size() + 1);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(units.data());
    std::size_t outLeft = units.size() * sizeof(char16_t);
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // The units actually filled are the buffer size minus the space iconv left over. For example,
    // 5 input bytes give 6 units; if 2 are left unused, 4 were written.
    const std::size_t written = units.size() - outLeft / sizeof(char16_t);
    QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(written));
    // The single call stops at the first byte it cannot convert. Everything from there on becomes
    // one U+FFFD.
    if (result == static_cast<std::size_t>(-1) && inLeft > 0)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

} // namespace gdi
