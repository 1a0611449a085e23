// Every program answers --help and --version on standard output, and refuses a wrong command line
// on standard error with exit code 64, before it opens a window or a socket.
#include "tests/programs/program_run.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <vx_version.h>

namespace {

const char* const kPrograms[] = {"VXFarsend", "t4host", "vxdevice", "vxfleet"};

TEST(CommandLine, EveryProgramAnswersHelpVersionAndMistakes) {
    for (const std::string name : kPrograms) {
        SCOPED_TRACE(name);
        const std::string program = vxtest::BuiltProgram(name);

        const auto help = vxtest::RunCollecting({program, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.output.rfind("Usage: " + name + " ", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("--version"), std::string::npos);
        EXPECT_EQ(help.errors, "");

        const auto version = vxtest::RunCollecting({program, "--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.output, name + " (" + vx::kPackageName + ") " + vx::kVersion + "\n");
        EXPECT_EQ(version.errors, "");

        const auto wrong = vxtest::RunCollecting({program, "--no-such-option"});
        EXPECT_EQ(wrong.exitCode, 64);
        EXPECT_EQ(wrong.output, "");
        EXPECT_NE(wrong.errors.find("Try '" + name + " --help' for more information.\n"), std::string::npos)
            << wrong.errors;
    }
}

} // namespace
