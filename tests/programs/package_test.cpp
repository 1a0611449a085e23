// The .deb as a user gets it: unpacked into a scratch root, every file where the desktop and the
// manual expect it, and every program starting from there with the libraries beside it.
#include "tests/programs/program_run.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vx_version.h>

namespace {

// Makes the package from the build tree into `folder`; its path, or "" when that failed.
std::filesystem::path MakePackage(const vxtest::ScratchDir& folder) {
    // CPack uses the build tree's configuration and writes under the scratch folder. VX_CPACK and
    // VX_BUILD_DIR are string-literal macros joined at compile time.
    const auto made = vxtest::RunCollecting(
        {VX_CPACK, "--config", VX_BUILD_DIR "/CPackConfig.cmake", "-B", folder.Path().string()});
    // EXPECT is used because ASSERT cannot be used in a function that returns a value. After a
    // failed run the search below still runs and finds nothing.
    EXPECT_EQ(made.exitCode, 0) << made.output << made.errors;
    // The search is recursive, so the .deb is found wherever CPack put it under the folder. The
    // first match is returned.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.path().extension() == ".deb")
            return entry.path();
    return {};
}

TEST(Package, UnpackedIntoARootEveryProgramAnswersFromThere) {
    vxtest::ScratchDir folder;
    const std::filesystem::path package = MakePackage(folder);
    ASSERT_FALSE(package.empty());
    const std::filesystem::path root = folder / "root";
    // dpkg-deb -x only extracts the files. It runs no maintainer scripts and installs nothing into
    // the system's package database.
    ASSERT_EQ(vxtest::RunAndWait({"dpkg-deb", "-x", package.string(), root.string()}), 0);

    const auto architecture = vxtest::RunCollecting({"dpkg-architecture", "-qDEB_HOST_MULTIARCH"});
    ASSERT_EQ(architecture.exitCode, 0);
    // The query prints a multiarch triplet followed by a newline, such as "x86_64-linux-gnu".
    // Cutting at the newline gives "usr/lib/x86_64-linux-gnu".
    const std::string libdir = "usr/lib/" + architecture.output.substr(0, architecture.output.find('\n'));
    // EXPECT is used per file, so one run reports every missing file, not just the first.
    for (const std::string& file : std::vector<std::string>{
             "usr/bin/VXFarsend", "usr/bin/t4host", "usr/bin/vxdevice", "usr/bin/vxfleet",
             libdir + "/vx-t4/libT4.so", "usr/share/vx-t4/HELP/HelpE.htm",
             "usr/share/vx-t4/samples/VXFarsend.prm", "usr/share/applications/vxfarsend.desktop",
             "usr/share/applications/t4host.desktop", "usr/share/icons/hicolor/scalable/apps/vxfarsend.svg",
             "usr/share/icons/hicolor/scalable/apps/t4host.svg", "usr/share/man/man1/VXFarsend.1.gz",
             "usr/share/man/man1/t4host.1.gz", "usr/share/man/man1/vxdevice.1.gz",
             "usr/share/man/man1/vxfleet.1.gz", "usr/share/doc/vx-t4-tools/copyright"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;

    // Each program runs from its unpacked path rather than BuiltProgram, so the packaged binary is
    // the one that must start and print its version.
    for (const std::string name : {"VXFarsend", "t4host", "vxdevice", "vxfleet"}) {
        const auto run = vxtest::RunCollecting({(root / "usr/bin" / name).string(), "--version"});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.errors;
        EXPECT_EQ(run.output, name + " (" + vx::kPackageName + ") " + vx::kVersion + "\n");
    }
}

TEST(Package, LintianFindsNoErrors) {
    // command -v exits non-zero when lintian is not on PATH, and the test is then skipped instead
    // of failed.
    if (vxtest::RunAndWait({"sh", "-c", "command -v lintian >/dev/null"}) != 0)
        GTEST_SKIP() << "lintian is not installed (scripts/install-deps installs it)";
    vxtest::ScratchDir folder;
    const std::filesystem::path package = MakePackage(folder);
    ASSERT_FALSE(package.empty());
    // With --fail-on error, only error-level findings make lintian exit non-zero. Warnings still
    // pass.
    const auto checked = vxtest::RunCollecting({"lintian", "--fail-on", "error", package.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors;
}

} // namespace
