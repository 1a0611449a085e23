#pragma once

#include "fleet/batch_process.h"
#include "fleet/fleet_options.h"

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace fleet {

// One device's batch run, as the fleet sees it.
struct DeviceRun {
    enum class State { Waiting, Running, Ended };

    QString address;
    QString folder;
    QString reportPath;
    State state = State::Waiting;
    int exitCode = -1;  // once ended; -1 when the program did not start or did not exit normally
    QString problem;    // why the run could not start or did not end normally
    QJsonObject report; // the run's own report, as last read
};

// Runs `VXFarsend --batch ADDRESS --report ...` in each device's run folder, at most `jobs` at
// once, and follows each run through its report, which the program keeps current.
class FleetRunner {
public:
    FleetRunner(const FleetOptions& options, QString updaterFolder);
    ~FleetRunner();
    FleetRunner(const FleetRunner&) = delete;
    FleetRunner& operator=(const FleetRunner&) = delete;

    // Called on the event loop's thread: a run changed (started, progressed, ended) ...
    std::function<void(int index)> OnChanged;
    // ... and every run has ended.
    std::function<void()> OnFinished;

    // Starts the first runs; the event loop does the rest.
    void Start();
    const std::vector<DeviceRun>& Runs() const { return runs_; }
    bool Finished() const { return finished_; }

private:
    void Changed(int index);
    void Fill();
    void StartNext();
    void ReadReport(int index);
    void Ended(int index, int exitCode, const QString& problem);

    FleetOptions options_;
    QString updaterFolder_;
    std::vector<DeviceRun> runs_;
    std::vector<std::unique_ptr<BatchProcess>> processes_;
    QObject context_; // owns the connection to the watcher
    QFileSystemWatcher watcher_;
    std::size_t next_ = 0;
    int running_ = 0;
    bool finished_ = false;
};

} // namespace fleet
