/*
 * Formats runs for the operator. DeviceLine builds one fixed-width row: the address padded to 15
 * columns, the status cut to 48, the percent in 3, then the result with any failed categories. On
 * a terminal, each change redraws the whole table over the rows drawn before. Otherwise a device's
 * line is printed only when its status, problem, result or failed categories differ from what was
 * last printed for it. Summary lists each run that did not complete, with its log when the report
 * names one.
 */
#include "fleet/fleet_view.h"

#include "fleet/fleet_report.h"

namespace fleet {

namespace {

constexpr int kStatusWidth = 48;

QString ResultText(const DeviceRun& run) {
    const QStringList failed = FailedCategories(run);
    return failed.isEmpty() ? ResultOf(run) : ResultOf(run) + " (failed: " + failed.join(", ") + ")";
}

} // namespace

QString DeviceLine(const DeviceRun& run) {
    // A problem seen by the fleet takes the place of the report's own status.
    QString status = run.problem.isEmpty() ? run.report["status"].toString() : run.problem;
    // A 60-character status becomes its first 45 characters plus "...", which is 48.
    if (status.size() > kStatusWidth)
        status = status.left(kStatusWidth - 3) + "...";
    // A negative field width in arg pads on the right, so the columns stay left-aligned.
    return QStringLiteral("%1  %2  %3%  %4")
        .arg(run.address, -15)
        .arg(status, -kStatusWidth)
        .arg(run.report["percent"].toInt(), 3)
        .arg(ResultText(run));
}

void FleetView::Changed(const std::vector<DeviceRun>& runs, int index) {
    if (terminal_) {
        DrawTable(runs);
        return;
    }
    // Grown here because the run count is only known from `runs`; new entries start empty and so
    // always differ at first.
    lastLines_.resize(runs.size());
    const DeviceRun& run = runs[index];
    // A change of percent alone is no news on a log; status and result are.
    const QString key = run.report["status"].toString() + '\n' + run.problem + '\n' + ResultOf(run) + '\n' +
                        FailedCategories(run).join(',');
    if (key == lastLines_[index])
        return;
    lastLines_[index] = key;
    std::fprintf(stream_, "%s\n", qPrintable(DeviceLine(run).trimmed()));
    std::fflush(stream_);
}

void FleetView::DrawTable(const std::vector<DeviceRun>& runs) {
    if (rowsDrawn_ > 0)
        std::fprintf(stream_, "\033[%dA", rowsDrawn_);
    for (const DeviceRun& run : runs)
        std::fprintf(stream_, "\r\033[K%s\n", qPrintable(DeviceLine(run)));
    rowsDrawn_ = static_cast<int>(runs.size());
    std::fflush(stream_);
}

void FleetView::Summary(const std::vector<DeviceRun>& runs, const QString& reportPath) {
    int completed = 0;
    for (const DeviceRun& run : runs)
        completed += run.exitCode == 0;
    std::fprintf(stream_, "%d of %zu devices completed.\n", completed, runs.size());
    for (const DeviceRun& run : runs) {
        if (run.exitCode == 0)
            continue;
        const QString log = run.report["log"].toString();
        std::fprintf(stream_, "  %s: %s%s\n", qPrintable(run.address), qPrintable(ResultText(run)),
                     log.isEmpty() ? "" : qPrintable(", log " + log));
    }
    std::fprintf(stream_, "Report: %s\n", qPrintable(reportPath));
    std::fflush(stream_);
}

} // namespace fleet
