#pragma once

#include <string>
#include <vector>

namespace win32 {

// Starts a program from an argument vector (argv[0] searched on PATH), without a shell, its
// standard streams on /dev/null, and does not wait for it. True when the program was started.
bool StartHidden(const std::vector<std::string>& argv);

} // namespace win32
