/*
 * Parses the vxdevice command line into DeviceOptions, checking each value and stopping at the
 * first bad one. Each early return gives nullopt. *exitCode is then 0 after help or version
 * output, or 64 after Fail has printed a usage error to stderr. Only a fully checked set of
 * options is returned, and then *exitCode is left as the caller set it.
 */
#include "sim/device_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <vx_version.h>

namespace vxsim {

// Pads the identity with spaces to 34 characters before appending four more, so those four start
// at position 34, where the --identity help places the camera-head code.
QByteArray DefaultIdentity() {
    QByteArray identity = "VX-T4: 310.12.3.A00001";
    return identity.leftJustified(34, ' ') + "0100";
}

namespace {

// allowZero admits 0 for options where 0 picks a free port. Text that is not a number, or a value
// above 65535 such as 70000, gives nullopt.
std::optional<int> PortValue(const QString& text, bool allowZero) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < (allowZero ? 0 : 1) || port > 65535)
        return std::nullopt;
    return port;
}

// 64 is the sysexits.h status for a command-line usage error.
void Fail(const QString& message, int* exitCode) {
    std::fprintf(stderr,
                 "vxdevice: %s\n"
                 "Try 'vxdevice --help' for more information.\n",
                 qPrintable(message));
    *exitCode = 64;
}

} // namespace

std::optional<DeviceOptions> ParseCommandLine(const QStringList& arguments, int* exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated VX-T4 on loopback: the FTP command device and the image server.");
    const QCommandLineOption help({"h", "help"}, "Show this help, with the faults.");
    const QCommandLineOption version("version", "Show the version and exit.");
    const QCommandLineOption listen(
        "listen", "Address to listen on (default 127.0.0.1; several devices: 127.0.0.N, one port).", "ADDR",
        "127.0.0.1");
    const QCommandLineOption ftpPort("ftp-port", "FTP port (default 21; 0 picks a free one).", "N", "21");
    const QCommandLineOption imagePort(
        "image-port",
        "Image server TCP port (default 10001; 0 picks a free one; off: no image "
        "server).",
        "N", "10001");
    const QCommandLineOption group("group", "Multicast group (default 224.0.0.1).", "ADDR", "224.0.0.1");
    const QCommandLineOption recvPort("recv-port", "Multicast destination port (default 10002).", "N",
                                      "10002");
    const QCommandLineOption ttl("multicast-ttl", "Multicast TTL (default 0: never leaves the host).", "N",
                                 "0");
    const QCommandLineOption transport("transport", "Image transport: tcp, udp or both (default tcp).",
                                       "KIND", "tcp");
    const QCommandLineOption jpegDir("jpeg-dir", "Send the JPEG files of DIR in name order, over and over.",
                                     "DIR");
    const QCommandLineOption pattern("pattern",
                                     "Send a moving test pattern of WxH with its frame number "
                                     "(default 320x240).",
                                     "WxH", "320x240");
    const QCommandLineOption fps(
        "fps", "Frames per second (default 10; 0: as fast as the TCP peers take them).", "N", "10");
    const QCommandLineOption identity(
        "identity",
        "Identity text from \"VX\" on: model, version from position 7, camera-head "
        "code at 34.",
        "TEXT");
    const QCommandLineOption restartSeconds(
        "restart-seconds", "Seconds the device stays away after a firmware image (default 30).", "S", "30");
    const QCommandLineOption stateFile(
        "state-file", "Write the device's state as JSON to FILE after every change.", "FILE");
    const QCommandLineOption fault("fault", "Inject a fault (repeatable; listed below).", "NAME");
    const QCommandLineOption makeUpdateFiles("make-update-files",
                                             "Write a sample UPDATEFILES folder into DIR and exit.", "DIR");
    parser.addOptions({help, version, listen, ftpPort, imagePort, group, recvPort, ttl, transport, jpegDir,
                       pattern, fps, identity, restartSeconds, stateFile, fault, makeUpdateFiles});

    // parse fails on an unknown option or a missing option value, before any value is checked.
    if (!parser.parse(arguments)) {
        Fail(parser.errorText(), exitCode);
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        // Qt names the program by the path it was started with.
        const QString usage = parser.helpText().replace("Usage: " + arguments.value(0), "Usage: vxdevice");
        std::fputs(qPrintable(usage + "\n" + FaultTable::HelpText()), stdout);
        *exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::fputs(vx::VersionLine("vxdevice").c_str(), stdout);
        *exitCode = 0;
        return std::nullopt;
    }
    // No positional argument is taken, and the error names the first one.
    if (!parser.positionalArguments().isEmpty()) {
        Fail("unexpected argument " + parser.positionalArguments().first(), exitCode);
        return std::nullopt;
    }

    DeviceOptions options;
    QString error;
    // A host name or an IPv6 address fails here; only an IPv4 address passes.
    if (!options.listenAddress.setAddress(parser.value(listen)) ||
        options.listenAddress.protocol() != QAbstractSocket::IPv4Protocol) {
        Fail("--listen needs an IPv4 address", exitCode);
        return std::nullopt;
    }
    const auto ftp = PortValue(parser.value(ftpPort), true);
    const auto recv = PortValue(parser.value(recvPort), false);
    // The literal off turns the image server off. The failed parse of image is then ignored, and
    // imagePort stays unset.
    const bool imageOff = parser.value(imagePort) == "off";
    const auto image = PortValue(parser.value(imagePort), true);
    // --recv-port was parsed without allowZero, so a value of 0 also ends here under the shared
    // message.
    if (!ftp || !recv || (!imageOff && !image)) {
        Fail("a port must be a number from 1 to 65535 (0 for a free one)", exitCode);
        return std::nullopt;
    }
    options.ftpPort = *ftp;
    options.recvPort = *recv;
    if (!imageOff)
        options.imagePort = image;
    if (!options.group.setAddress(parser.value(group)) || !options.group.isMulticast() ||
        options.group.protocol() != QAbstractSocket::IPv4Protocol) {
        Fail("--group needs an IPv4 multicast address", exitCode);
        return std::nullopt;
    }
    bool ok = false;
    options.multicastTtl = parser.value(ttl).toInt(&ok);
    if (!ok || options.multicastTtl < 0 || options.multicastTtl > 255) {
        Fail("--multicast-ttl needs 0 to 255", exitCode);
        return std::nullopt;
    }
    const QString kind = parser.value(transport);
    if (kind == "tcp") {
        options.transport = ImageTransport::Tcp;
    } else if (kind == "udp") {
        options.transport = ImageTransport::Udp;
    } else if (kind == "both") {
        options.transport = ImageTransport::Both;
    } else {
        Fail("--transport is tcp, udp or both", exitCode);
        return std::nullopt;
    }
    // isSet counts only options given on the command line, so the default pattern never clashes
    // with --jpeg-dir.
    if (parser.isSet(jpegDir) && parser.isSet(pattern)) {
        Fail("--jpeg-dir and --pattern exclude each other", exitCode);
        return std::nullopt;
    }
    options.jpegDir = parser.value(jpegDir);
    const QRegularExpressionMatch size =
        QRegularExpression("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$").match(parser.value(pattern));
    if (!size.hasMatch() || size.captured(1).toInt() > 8192 || size.captured(2).toInt() > 8192) {
        Fail("--pattern needs WxH, each from 1 to 8192", exitCode);
        return std::nullopt;
    }
    options.pattern = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    // fps is read as a double, so a fractional rate such as 0.5 is accepted.
    options.fps = parser.value(fps).toDouble(&ok);
    if (!ok || options.fps < 0 || options.fps > 1000) {
        Fail("--fps needs 0 to 1000", exitCode);
        return std::nullopt;
    }
    // At 0 fps the TCP peers pace the frames, so a UDP-only transport is refused.
    if (options.fps == 0 && options.transport == ImageTransport::Udp) {
        Fail("--fps 0 paces frames by the TCP peers and needs --transport tcp or both", exitCode);
        return std::nullopt;
    }
    // A given --identity replaces the default entirely and is checked after conversion, so the
    // limit of 200 counts Latin-1 bytes.
    options.identity = parser.isSet(identity) ? parser.value(identity).toLatin1() : DefaultIdentity();
    // It goes out inside a reply line: printable ASCII only.
    if (options.identity.isEmpty() || options.identity.size() > 200 ||
        !std::all_of(options.identity.begin(), options.identity.end(),
                     [](char c) { return c >= 0x20 && c < 0x7f; })) {
        Fail("--identity needs 1 to 200 printable ASCII characters", exitCode);
        return std::nullopt;
    }
    // Any number of at least 0 passes, fractions included, with no upper limit.
    options.restartSeconds = parser.value(restartSeconds).toDouble(&ok);
    if (!ok || options.restartSeconds < 0) {
        Fail("--restart-seconds needs a number of seconds", exitCode);
        return std::nullopt;
    }
    options.stateFile = parser.value(stateFile);
    options.makeUpdateFilesDir = parser.value(makeUpdateFiles);
    // The fault names are parsed last, and only this step fills error.
    auto faults = FaultTable::Parse(parser.values(fault), &error);
    if (!faults) {
        Fail(error, exitCode);
        return std::nullopt;
    }
    options.faults = *faults;
    return options;
}

} // namespace vxsim
