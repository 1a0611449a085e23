/*
 * Derives everything the fleet reports from its DeviceRun records. ResultOf gives a word for where
 * a run stands, and FailedCategories lists the categories the run's own report marks as failed.
 * FleetExitCode folds all runs into one program exit code. CombinedReport merges each run's own
 * JSON with what the fleet saw of the process and adds totals. The batch program's exit codes 0 to
 * 3 below are how an ended run is read.
 */
#include "fleet/fleet_report.h"

#include <QJsonArray>
#include <algorithm>

namespace fleet {

// The batch program's exit codes.
namespace {
constexpr int kRunCompleted = 0;
constexpr int kRunFatal = 1;
constexpr int kRunNotCompleted = 2;
constexpr int kRunRefused = 3;
} // namespace

QString ResultOf(const DeviceRun& run) {
    // The state is checked first, so only ended runs are judged by exit code. An ended run with -1
    // (never started, or ended by a signal) gives "no result".
    switch (run.state) {
    case DeviceRun::State::Waiting:
        return "waiting";
    case DeviceRun::State::Running:
        return "running";
    case DeviceRun::State::Ended:
        break;
    }
    switch (run.exitCode) {
    case kRunCompleted:
        return "completed";
    case kRunFatal:
        return "fatal";
    case kRunNotCompleted:
        return "not completed";
    case kRunRefused:
        return "refused";
    default:
        return "no result";
    }
}

QStringList FailedCategories(const DeviceRun& run) {
    QStringList failed;
    for (const auto& entry : run.report["categories"].toArray()) {
        const QJsonObject category = entry.toObject();
        if (category["outcome"].toString() == "failed")
            failed << category["name"].toString();
    }
    return failed;
}

int FleetExitCode(const std::vector<DeviceRun>& runs) {
    // A fatal run decides the code first. Refused, unstarted and signalled runs are neither fatal
    // nor completed, so they give 2. An empty list makes all_of true and gives 0.
    if (std::any_of(runs.begin(), runs.end(), [](const DeviceRun& run) { return run.exitCode == kRunFatal; }))
        return kAnyFatal;
    if (std::all_of(runs.begin(), runs.end(),
                    [](const DeviceRun& run) { return run.exitCode == kRunCompleted; }))
        return kAllCompleted;
    return kAnyNotCompleted;
}

QJsonObject CombinedReport(const std::vector<DeviceRun>& runs, const QString& started, const QString& ended) {
    QJsonArray devices;
    int completed = 0;
    int fatal = 0;
    for (const DeviceRun& run : runs) {
        // The run's own report first; what the fleet saw of the process has the last word.
        QJsonObject device = run.report;
        device["address"] = run.address;
        // Null when no run folder was set, which happens when preparing the folder failed.
        device["runFolder"] = run.folder.isEmpty() ? QJsonValue::Null : QJsonValue(run.folder);
        device["exitCode"] = run.exitCode;
        device["result"] = ResultOf(run);
        if (!run.problem.isEmpty())
            device["problem"] = run.problem;
        devices.append(device);
        // The comparison is 0 or 1, so this counts the runs that completed.
        completed += run.exitCode == kRunCompleted;
        fatal += run.exitCode == kRunFatal;
    }
    const int total = static_cast<int>(runs.size());
    return QJsonObject{
        {"started", started},
        {"ended", ended},
        {"exitCode", FleetExitCode(runs)},
        {"totals", QJsonObject{{"devices", total},
                               {"completed", completed},
                               {"notCompleted", total - completed - fatal},
                               {"fatal", fatal}}},
        {"devices", devices},
    };
}

} // namespace fleet
