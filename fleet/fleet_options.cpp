/*
 * Turns the vxfleet command line into FleetOptions, checking each value in turn. --help and
 * --version return early with their text, before any address is needed. Addresses come either from
 * the positional arguments or from an --addresses file, never both, and each must be a dotted IPv4
 * address given only once. Then the jobs count, the yes/no answer, the FTP port and the time scale
 * are checked. Every mistake leaves a message in `error` and returns nullopt.
 */
#include "fleet/fleet_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vx_version.h>

namespace fleet {

bool IsDeviceAddress(const QString& text) {
    static const QRegularExpression kDotted(QStringLiteral(
        "^(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = kDotted.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (match.captured(i).toInt() > 255)
            return false;
    return true;
}

namespace {

std::optional<QStringList> ReadAddressFile(const QString& path, std::string& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = "cannot read " + path.toStdString() + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    QStringList addresses;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).section('#', 0, 0).trimmed();
        if (!line.isEmpty())
            addresses << line;
    }
    return addresses;
}

} // namespace

std::optional<FleetOptions> ParseFleetCommandLine(const QStringList& arguments, std::string& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Updates many VX-T4 devices at once, one VXFarsend batch run per device "
                                     "in fleet/ADDRESS/, started from the updater folder.");
    parser.addPositionalArgument("ADDRESS", "A device's IPv4 address.", "ADDRESS...");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version("version", "Show the version and exit.");
    const QCommandLineOption jobs("jobs", "Runs at once (default: every address, up to 16).", "N");
    const QCommandLineOption report("report", "Write the combined JSON report to FILE.", "FILE");
    const QCommandLineOption yes("yes", "Answer Yes to the runs' questions.");
    const QCommandLineOption no("no", "Answer No to the runs' questions (the default).");
    const QCommandLineOption ftpPort("ftp-port", "The devices' FTP port (default 21).", "N", "21");
    const QCommandLineOption timeScale("time-scale", "Scale every wait; 0 makes waits zero (default 1).", "F",
                                       "1");
    const QCommandLineOption addressFile("addresses", "Read the addresses from FILE, one a line.", "FILE");
    parser.addOptions({help, version, jobs, report, yes, no, ftpPort, timeScale, addressFile});
    if (!parser.parse(arguments)) {
        error = parser.errorText().toStdString();
        return std::nullopt;
    }

    FleetOptions options;
    if (parser.isSet(help)) {
        // Qt names the program by argument 0 in the usage line; that name is replaced with
        // vxfleet.
        options.textInstead =
            parser.helpText().replace("Usage: " + arguments.value(0), "Usage: vxfleet").toStdString();
        return options;
    }
    if (parser.isSet(version)) {
        options.textInstead = vx::VersionLine("vxfleet");
        return options;
    }
    if (parser.isSet(addressFile)) {
        if (!parser.positionalArguments().isEmpty()) {
            error = "give addresses either on the command line or with --addresses";
            return std::nullopt;
        }
        auto read = ReadAddressFile(parser.value(addressFile), error);
        if (!read)
            return std::nullopt;
        options.addresses = *read;
    } else {
        options.addresses = parser.positionalArguments();
    }
    // Also reached when the address file holds only blank or comment lines.
    if (options.addresses.isEmpty()) {
        error = "no device address";
        return std::nullopt;
    }
    QSet<QString> seen;
    for (const QString& address : options.addresses) {
        if (!IsDeviceAddress(address)) {
            error = "not a device address: " + address.toStdString();
            return std::nullopt;
        }
        // Compared as text. Leading zeros are rejected, so each address has only one spelling, and
        // equal addresses are always caught.
        if (seen.contains(address)) {
            error = "address given twice: " + address.toStdString();
            return std::nullopt;
        }
        seen.insert(address);
    }

    bool ok = true;
    // Without --jobs the count is the number of addresses capped at 16: 5 addresses give 5 jobs,
    // 40 give 16. An explicit value is not capped, and text that is not a number clears ok.
    options.jobs = parser.isSet(jobs)
                       ? parser.value(jobs).toInt(&ok)
                       : std::min<int>(static_cast<int>(options.addresses.size()), kDefaultMaxJobs);
    if (!ok || options.jobs < 1) {
        error = "--jobs takes a number of 1 or more";
        return std::nullopt;
    }
    if (parser.isSet(yes) && parser.isSet(no)) {
        error = "--yes and --no exclude each other";
        return std::nullopt;
    }
    // With neither option given, this is false, which means No.
    options.answerYes = parser.isSet(yes);
    // The option's default "21" applies when --ftp-port is absent, so this check always has a
    // value to parse.
    options.ftpPort = parser.value(ftpPort).toInt(&ok);
    if (!ok || options.ftpPort < 1 || options.ftpPort > 65535) {
        error = "--ftp-port takes a port number from 1 to 65535";
        return std::nullopt;
    }
    options.timeScale = parser.value(timeScale);
    const double scale = options.timeScale.toDouble(&ok);
    // Written as !(scale >= 0) so that NaN, for which every comparison is false, is rejected along
    // with negative numbers.
    if (!ok || !(scale >= 0)) {
        error = "--time-scale takes a number of 0 or more";
        return std::nullopt;
    }
    // Empty when --report is absent; main then picks its default path.
    options.report = parser.value(report);
    return options;
}

} // namespace fleet
