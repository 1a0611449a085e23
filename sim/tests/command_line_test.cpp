/*
 * Runs the built vxdevice program directly to check its command line. The help text must name
 * every option and fault, and each invalid value must end the program with code 64 and a message
 * starting "vxdevice: ". RunDevice spawns the program with both output streams sent to one scratch
 * file, waits for it and returns the exit code with that file's text.
 */
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"

#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vxsimtest {
namespace {

// exitCode is -1 when the program did not exit normally or could not be started.
struct DeviceRun {
    int exitCode;
    QString output;
};

// Runs vxdevice with its standard output and error going to one file.
DeviceRun RunDevice(const QStringList& arguments) {
    // The output file lives in a scratch directory that is removed when the function returns, so
    // it is read before then.
    vxtest::ScratchDir scratch;
    const std::string output = (scratch / "output.txt").string();
    std::vector<std::string> argv = {vxtest::BuiltProgram("vxdevice")};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    // posix_spawn needs char* pointers into argv's strings, ended by a null pointer, so argv must
    // not change after this.
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 is opened on the output file, which is created or truncated with
    // mode 0600.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This runs after the open, so descriptor 2 becomes a copy of the file and both streams land
    // in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int status = -1;
    // If the spawn fails, status stays -1. On Linux WIFEXITED(-1) is false, so the reported code
    // is -1.
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromStdString(vxtest::ReadFile(output))};
}

TEST(CommandLine, HelpListsTheOptionsAndEveryFault) {
    // A help request must exit with 0.
    const DeviceRun help = RunDevice({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"--ftp-port",
                             "--image-port",
                             "--group",
                             "--recv-port",
                             "--identity",
                             "--fault",
                             "--jpeg-dir",
                             "--pattern",
                             "--fps",
                             "--make-update-files",
                             "--state-file",
                             "--restart-seconds",
                             "--transport",
                             "--multicast-ttl",
                             "refuse-g_lqlxj",
                             "accept-c_tarvo",
                             "silent=WORD",
                             "short-reply=WORD",
                             "close-before-stor=N",
                             "close-during-stor=N",
                             "fail-stor=N",
                             "refuse-cwd-updatebx",
                             "cdup-always-200",
                             "pwd-without-257",
                             "foreign-identity",
                             "camera-0200",
                             "camera-unknown",
                             "restart-other-version",
                             "stay-away",
                             "refuse-connections=N",
                             "shuffle-fragments",
                             "duplicate-fragments",
                             "drop-fragments",
                             "interleave-frames",
                             "oversize-total",
                             "foreign-type",
                             "short-datagrams",
                             "bad-length",
                             "close-after=N"})
        EXPECT_TRUE(help.output.contains(QLatin1String(text))) << text;
}

TEST(CommandLine, RefusesBadValuesBeforeListening) {
    // A value that slipped through would start a listening device.
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const QStringList bad[] = {
        {"--fault", "no-such-fault"},
        {"--fault", "fail-stor=0"},
        {"--identity", "VX\r\n500 injected"},
        {"--ftp-port", "70000"},
        {"--image-port", "x"},
        {"--group", "10.0.0.1"},
        {"--pattern", "0x48"},
        {"--pattern", "64x48", "--jpeg-dir", "/tmp"},
        {"--fps", "0", "--transport", "udp"},
        {"--transport", "sctp"},
        {"--listen", "::1"},
        {"--restart-seconds", "-1"},
        {"stray"},
    };
    for (const QStringList& arguments : bad) {
        const DeviceRun run = RunDevice(arguments);
        // 64 is the sysexits usage code; a device that accepted the value would keep listening
        // instead of exiting.
        EXPECT_EQ(run.exitCode, 64) << arguments.join(' ').toStdString();
        // Every refusal names the program first, the same prefix state_file.cpp uses.
        EXPECT_TRUE(run.output.startsWith("vxdevice: ")) << run.output.toStdString();
    }
}

} // namespace
} // namespace vxsimtest
