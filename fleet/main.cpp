// vxfleet: updates many devices at once, one VXFarsend batch run per device in a run folder of
// its own under fleet/, started from the updater folder.
#include "fleet/fleet_options.h"
#include "fleet/fleet_report.h"
#include "fleet/fleet_runner.h"
#include "fleet/fleet_view.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <cstdio>
#include <unistd.h>

namespace {

// A UTC timestamp with milliseconds, used for the report's start and end.
QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool WriteReport(const QString& path, const QJsonObject& report) {
    // QSaveFile writes to a separate file and replaces `path` only on commit, so a failed write
    // leaves any older report in place.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(report).toJson()) >= 0 &&
           file.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string error;
    const auto options = fleet::ParseFleetCommandLine(app.arguments(), error);
    if (!options) {
        std::fprintf(stderr,
                     "vxfleet: %s\n"
                     "usage: vxfleet [--jobs N] [--report FILE] [--yes|--no] [--ftp-port N] [--time-scale F] "
                     "ADDRESS... | --addresses FILE\n"
                     "Try 'vxfleet --help' for more information.\n",
                     error.c_str());
        return fleet::kWrongCommandLine;
    }
    if (!options->textInstead.empty()) {
        std::fputs(options->textInstead.c_str(), stdout);
        return 0;
    }
    // The current directory is taken as the updater folder: VXFarsend is run from it, and the run
    // folders are made under its fleet/.
    const QString updaterFolder = QDir::currentPath();
    if (!QFileInfo(updaterFolder + "/VXFarsend").isExecutable()) {
        std::fprintf(stderr, "vxfleet: start it from the updater folder: there is no VXFarsend in %s\n",
                     qPrintable(updaterFolder));
        return fleet::kAnyFatal;
    }
    // Made absolute so the summary shows the full path, relative ones being resolved against the
    // current directory.
    const QString reportPath =
        QFileInfo(options->report.isEmpty() ? updaterFolder + "/fleet/report.json" : options->report)
            .absoluteFilePath();

    const QString started = Now();
    fleet::FleetRunner runner(*options, updaterFolder);
    // The in-place table is used only when standard output is a terminal; when it is redirected,
    // output goes line by line.
    fleet::FleetView view(stdout, isatty(STDOUT_FILENO) == 1);
    runner.OnChanged = [&](int index) { view.Changed(runner.Runs(), index); };
    runner.OnFinished = [] { QCoreApplication::exit(0); };
    runner.Start();
    // If every start failed at once, OnFinished has already called exit before the loop ran. exec
    // would then wait for ever, hence the check.
    if (!runner.Finished())
        app.exec();

    const QJsonObject report = fleet::CombinedReport(runner.Runs(), started, Now());
    if (!WriteReport(reportPath, report))
        std::fprintf(stderr, "vxfleet: the report %s could not be written\n", qPrintable(reportPath));
    view.Summary(runner.Runs(), reportPath);
    return fleet::FleetExitCode(runner.Runs());
}
