#pragma once

#include <string>
#include <vector>

namespace firewall {

// What a finished tool said.
struct CommandResult {
    bool started = false;
    int exitCode = -1;
    std::string out;
    std::string err;

    bool Ok() const { return started && exitCode == 0; }
    // The tool's own complaint, one line, for the log.
    std::string Complaint() const;
};

// Runs a program from an argument vector (argv[0] searched on PATH, then in sbin), without a
// shell, its standard input on /dev/null, and waits for it. The firewall tools answer at once; a
// tool that hangs is killed after 30 s.
CommandResult RunCommand(const std::vector<std::string>& argv);

// Whether RunCommand would find the program.
bool HaveProgram(const std::string& name);

} // namespace firewall
