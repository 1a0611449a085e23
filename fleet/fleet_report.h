#pragma once

#include "fleet/fleet_runner.h"

#include <QJsonObject>
#include <QStringList>
#include <vector>

namespace fleet {

// The program's exit codes.
constexpr int kAllCompleted = 0;
constexpr int kAnyFatal = 1;
constexpr int kAnyNotCompleted = 2;
constexpr int kWrongCommandLine = 64;

// A word for where a run stands: "waiting", "running", "completed", "not completed", "fatal",
// "refused" or "no result".
QString ResultOf(const DeviceRun& run);

// The categories that the run's report lists as failed.
QStringList FailedCategories(const DeviceRun& run);

// 1 when any run ended fatally, else 2 when any did not complete, else 0.
int FleetExitCode(const std::vector<DeviceRun>& runs);

// One entry per device (its own report, with the fleet's view of it) and the totals.
QJsonObject CombinedReport(const std::vector<DeviceRun>& runs, const QString& started, const QString& ended);

} // namespace fleet
