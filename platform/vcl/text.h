#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vcl {

// The program's text is CP932 bytes; these convert only where text is shown or printed.
// Bytes that are not valid CP932 become U+FFFD.
QString ToUnicode(std::string_view cp932);
std::string ToUtf8(std::string_view cp932);
// Characters without a CP932 form become "?".
std::string FromUnicode(const QString& text);

} // namespace vcl
