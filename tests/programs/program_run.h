#pragma once

#include <string>
#include <vector>

namespace vxtest {

struct ProgramRun {
    int exitCode; // -1 when it could not start or ended by a signal
    std::string output;
    std::string errors;
};

// Runs a program from an argument vector and collects its standard output and standard error.
ProgramRun RunCollecting(const std::vector<std::string>& argv);

} // namespace vxtest
