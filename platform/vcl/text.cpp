#include "platform/vcl/text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace vcl {
namespace {

// Converts with iconv, replacing each unconvertible input unit by `replacement`.
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    std::size_t unit) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    while (in_left > 0) {
        char* out_ptr = buffer;
        std::size_t out_left = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &in_left, &out_ptr, &out_left);
        out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (a truncated sequence at the end): skip one unit.
            out.append(replacement);
            const std::size_t skip = std::min(unit, in_left);
            in += skip;
            in_left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

QString ToUnicode(std::string_view cp932) {
    return QString::fromStdString(ToUtf8(cp932));
}

std::string FromUnicode(const QString& text) {
    // One UTF-32 unit per character, so an unconvertible character is skipped whole.
    const std::u32string wide = text.toStdU32String();
    const std::string_view bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char32_t));
    return Convert("CP932", "UTF-32LE", bytes, "?", sizeof(char32_t));
}

} // namespace vcl
