/*
 * Tests how a fleet's device runs are summed up: FleetExitCode picks one exit code for all the
 * runs, and CombinedReport wraps each DeviceRun's own report in the fleet's view. That view adds
 * result, run folder and problem fields and counts the totals. DeviceRun values are built by hand
 * through Ended, so no process runs.
 */
#include "fleet/fleet_report.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using fleet::DeviceRun;

// A run that reached its end with `exitCode`. The address is the same for every run in the exit
// code test, because only the codes matter there.
DeviceRun Ended(const char* address, int exitCode) {
    DeviceRun run;
    run.address = address;
    run.state = DeviceRun::State::Ended;
    run.exitCode = exitCode;
    return run;
}

// From the cases: all 0 gives 0; a 1 anywhere gives 1, even next to a 2; any other nonzero code
// (2, 3 or -1) gives 2. For example, {2, 1, 0} gives 1 and {-1, 0} gives 2.
TEST(FleetReport, ExitCodeFatalBeforeNotCompleted) {
    const struct {
        std::vector<int> runs;
        int expected;
    } cases[] = {
        {{0, 0, 0}, 0}, {{0, 2, 0}, 2}, {{3, 0}, 2}, {{-1, 0}, 2}, {{2, 1, 0}, 1}, {{1}, 1},
    };
    for (const auto& c : cases) {
        std::vector<DeviceRun> runs;
        for (int code : c.runs)
            runs.push_back(Ended("127.0.0.2", code));
        EXPECT_EQ(fleet::FleetExitCode(runs), c.expected) << testing::PrintToString(c.runs);
    }
}

TEST(FleetReport, EachDeviceKeepsItsOwnReportUnderTheFleetsView) {
    DeviceRun failed = Ended("127.0.0.3", 2);
    failed.folder = "/u/fleet/127.0.0.3";
    failed.report =
        QJsonObject{{"address", "127.0.0.3"},
                    {"exitCode", 2},
                    {"categories", QJsonArray{QJsonObject{{"name", "CPU"}, {"outcome", "sent"}},
                                              QJsonObject{{"name", "FPGA"}, {"outcome", "failed"}}}}};
    // Exit code -1 with a problem and no folder stands for a run that never started. The report
    // calls it "no result", counts it as not completed rather than fatal, and gives it a null run
    // folder.
    DeviceRun unstarted = Ended("127.0.0.4", -1);
    unstarted.problem = "cannot create /u/fleet/127.0.0.4";
    const std::vector<DeviceRun> runs{Ended("127.0.0.2", 0), failed, unstarted};

    EXPECT_EQ(fleet::FailedCategories(failed), QStringList{"FPGA"});
    const QJsonObject report = fleet::CombinedReport(runs, "start", "end");
    EXPECT_EQ(report["exitCode"].toInt(), 2);
    EXPECT_EQ(report["totals"].toObject(),
              (QJsonObject{{"devices", 3}, {"completed", 1}, {"notCompleted", 2}, {"fatal", 0}}));
    const QJsonArray devices = report["devices"].toArray();
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[1].toObject()["result"].toString(), "not completed");
    EXPECT_EQ(devices[1].toObject()["runFolder"].toString(), "/u/fleet/127.0.0.3");
    // The device's own categories pass through unchanged under the fleet's fields.
    EXPECT_EQ(devices[1].toObject()["categories"], failed.report["categories"]);
    EXPECT_EQ(devices[2].toObject()["result"].toString(), "no result");
    EXPECT_EQ(devices[2].toObject()["problem"].toString(), unstarted.problem);
    EXPECT_TRUE(devices[2].toObject()["runFolder"].isNull());
}

} // namespace
