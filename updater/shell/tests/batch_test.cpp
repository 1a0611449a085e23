/*
 * Runs the built program as a child process in batch mode inside a scratch folder, and checks its
 * exit code and its standard error, where boxes appear as BOX lines and statuses as STATUS lines.
 * It covers a missing parameter file, runs refused before any device contact, and command lines
 * that are rejected.
 */
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// ctest passes only the first of the test environment's variables; the build knows the folder too.
const bool bin_dir_known = setenv("VX_BIN_DIR", VX_PROGRAM_DIR, 0) == 0;

struct BatchRun {
    int exit_code;
    std::string output; // standard error
};

// Runs the program in `folder` with `arguments`; PATH as given.
BatchRun RunBatch(const vxtest::ScratchDir& folder, const std::string& arguments,
                  const std::string& path = "/usr/bin:/bin") {
    // stderr goes to a file in the folder. PATH is replaced so the test decides which commands can
    // be found, and exec makes the program's exit code the shell's.
    const std::string command = "cd '" + folder.Path().string() + "' && PATH='" + path + "' exec '" +
                                vxtest::BuiltProgram("VXFarsend") + "' " + arguments + " 2>stderr.txt";
    // bin_dir_known holds the result of setenv with overwrite off, so an existing VX_BIN_DIR is
    // kept.
    EXPECT_TRUE(bin_dir_known);
    const int code = vxtest::RunAndWait({"/bin/sh", "-c", command});
    return {code, vxtest::ReadFile(folder / "stderr.txt")};
}

// This box is printed first whenever CF_USB_Warning has not been turned off.
const std::string kCableBox =
    "BOX 48 WARNING: Please remove all cable and device that connected with VX-T4. \\n\\n"
    "\"CompactFlash\", \\n\"USB Device Cable\", \\n\"USB Memory\", \\n\"RE-Vedozezi\"\n";

TEST(Batch, WithoutAParameterFileTheBoxIsPrintedAndTheProgramEndsWithCode1) {
    vxtest::ScratchDir folder;
    const BatchRun run = RunBatch(folder, "--batch 127.0.0.1");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "BOX 16 error: The \"prm\" file doesn't open it.\n");
}

TEST(Batch, RefusalsEndTheProgramWithCode3) {
    vxtest::ScratchDir folder;
    vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    // A directory in place of the log makes opening the log fail right after the cable box.
    std::filesystem::create_directory(folder / "VXFarsend.log");
    BatchRun run = RunBatch(folder, "--batch 127.0.0.1 --time-scale 0");
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.output, kCableBox + "BOX 16 error: Logfile : The file doesn't open it.\n");

    std::filesystem::remove(folder / "VXFarsend.log");
    vxtest::WriteFile(folder / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    std::filesystem::create_directory(folder / "nothing");
    // With the warning off and PATH pointing at an empty folder, the ARP clear command cannot be
    // found, so the status is followed by its failure box.
    run = RunBatch(folder, "--batch 127.0.0.1 --time-scale 0", (folder / "nothing").string());
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.output, "STATUS ARP cache clear ...\nBOX 16 error: ARP cache clear : failed.\n");
}

TEST(Batch, AMistakenCommandLineIsReportedWithoutRunning) {
    vxtest::ScratchDir folder;
    for (const char* arguments : {"--batch", "--batch 127.0.0.1 --yes --no", "--batch 127.0.0.1 --ftp-port 0",
                                  "--batch 127.0.0.1 --time-scale -1", "--bogus", "stray"}) {
        const BatchRun run = RunBatch(folder, arguments);
        EXPECT_EQ(run.exit_code, 64) << arguments;
        EXPECT_NE(run.output.find("usage: VXFarsend"), std::string::npos) << arguments;
        EXPECT_EQ(run.output.find("BOX"), std::string::npos) << arguments;
    }
}

} // namespace
