#include "tests/programs/program_run.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace vxtest {

ProgramRun RunCollecting(const std::vector<std::string>& argv) {
    ScratchDir folder;
    // The shell only redirects; the program and its arguments reach it as positional parameters.
    std::vector<std::string> command{"/bin/sh",
                                     "-c",
                                     "out=$1; err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\"",
                                     "sh",
                                     (folder / "out").string(),
                                     (folder / "err").string()};
    command.insert(command.end(), argv.begin(), argv.end());
    const int code = RunAndWait(command);
    return {code, ReadFile(folder / "out"), ReadFile(folder / "err")};
}

} // namespace vxtest
