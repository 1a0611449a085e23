#include "tests/support/child_process.h"
#include "tests/support/netns.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace vxsimtest {
namespace {

struct DeviceRun {
    int exitCode;
    QString output;
};

DeviceRun RunDevice(const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(vxtest::BuiltProgram("vxdevice")), arguments);
    process.waitForFinished(10000);
    return {process.exitCode(),
            QString::fromLatin1(process.readAllStandardOutput() + process.readAllStandardError())};
}

TEST(CommandLine, HelpListsTheOptionsAndEveryFault) {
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
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.output.startsWith("vxdevice: ")) << run.output.toStdString();
    }
}

} // namespace
} // namespace vxsimtest
