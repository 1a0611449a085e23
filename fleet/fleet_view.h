#pragma once

#include "fleet/fleet_runner.h"

#include <QString>
#include <cstdio>
#include <vector>

namespace fleet {

// What the operator sees: on a terminal a table redrawn in place, one row per device with its
// status text, percent and result; otherwise one line each time a device's status or result
// changes. Ends with a summary.
class FleetView {
public:
    FleetView(std::FILE* stream, bool terminal) : stream_(stream), terminal_(terminal) {}

    void Changed(const std::vector<DeviceRun>& runs, int index);
    void Summary(const std::vector<DeviceRun>& runs, const QString& reportPath);

private:
    void DrawTable(const std::vector<DeviceRun>& runs);

    std::FILE* stream_;
    bool terminal_;
    int rowsDrawn_ = 0;
    std::vector<QString> lastLines_;
};

// One row of the table and the line printed on a change.
QString DeviceLine(const DeviceRun& run);

} // namespace fleet
