#pragma once

#include <QString>
#include <string_view>

namespace gdi {

// Text of the system is bytes in code page 932; it becomes Unicode only where it is shown. A byte
// sequence that is not valid code page 932 is shown as U+FFFD from there on.
QString FromCodePage932(std::string_view bytes);

} // namespace gdi
