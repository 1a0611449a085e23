/*
 * Schedules one batch run per address, in the order given. Start calls Fill, which starts runs
 * while fewer than `jobs` are running; each run's end goes through Ended, which calls Fill again.
 * The queue therefore drains until OnFinished fires, once. runs_ and processes_ share their
 * indices, next_ is the first run not yet started, and running_ counts runs in the Running state.
 * A folder watcher rereads a running run's report whenever its folder changes, and OnChanged
 * reports every change by index.
 */
#include "fleet/fleet_runner.h"

#include "fleet/run_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace fleet {

FleetRunner::FleetRunner(const FleetOptions& options, QString updaterFolder)
    : options_(options), updaterFolder_(std::move(updaterFolder)) {
    for (const QString& address : options_.addresses) {
        // One empty process slot per run keeps processes_ indexed like runs_.
        runs_.push_back(DeviceRun{address, {}, {}, DeviceRun::State::Waiting, -1, {}, {}});
        processes_.push_back(nullptr);
    }
    // The program replaces its report whole (a rename), which shows as a change of the folder.
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &context_,
                     [this](const QString& path) {
                         // The watcher reports only a path, so runs are matched by folder, and
                         // only running ones are reread.
                         for (std::size_t i = 0; i < runs_.size(); ++i)
                             if (runs_[i].folder == path && runs_[i].state == DeviceRun::State::Running)
                                 ReadReport(static_cast<int>(i));
                     });
}

FleetRunner::~FleetRunner() = default;

void FleetRunner::Changed(int index) {
    if (OnChanged)
        OnChanged(index);
}

void FleetRunner::Start() {
    Fill();
}

void FleetRunner::Fill() {
    while (running_ < options_.jobs && next_ < runs_.size())
        StartNext();
    // Also reached straight from Start when every start fails at once. running_ then stays 0, and
    // finished_ keeps OnFinished to a single call.
    if (running_ == 0 && next_ == runs_.size() && !finished_) {
        finished_ = true;
        if (OnFinished)
            OnFinished();
    }
}

void FleetRunner::StartNext() {
    const int index = static_cast<int>(next_++);
    DeviceRun& run = runs_[index];
    QString error;
    const auto folder = PrepareRunFolder(updaterFolder_, run.address, error);
    // A failed start ends the run here without touching running_; the while loop in Fill simply
    // moves on to the next address.
    if (!folder) {
        run.state = DeviceRun::State::Ended;
        run.problem = error;
        Changed(index);
        return;
    }
    run.folder = *folder;
    run.reportPath = *folder + "/report.json";
    // Removes a report left by an earlier fleet run, so it is not read as this run's.
    QFile::remove(run.reportPath);

    QStringList arguments{"--batch",      run.address,       "--report",
                          run.reportPath, "--ftp-port",      QString::number(options_.ftpPort),
                          "--time-scale", options_.timeScale};
    arguments << (options_.answerYes ? "--yes" : "--no");
    auto process = std::make_unique<BatchProcess>();
    process->OnExit = [this, index](int code) {
        // A negative code means the program was ended by a signal.
        Ended(index, code, code < 0 ? "VXFarsend ended abnormally" : QString());
    };
    // The run's box and status lines go to output.txt, for the operator who wants the whole story.
    if (!process->Start(QDir(updaterFolder_).absoluteFilePath("VXFarsend"), arguments, *folder,
                        *folder + "/output.txt", error)) {
        // If spawning worked but following the child failed, `process` is destroyed on return,
        // which kills and reaps the child.
        run.state = DeviceRun::State::Ended;
        run.problem = error;
        Changed(index);
        return;
    }
    run.state = DeviceRun::State::Running;
    ++running_;
    // Watching starts only once the run is Running, which the watcher's handler requires.
    watcher_.addPath(*folder);
    processes_[index] = std::move(process);
    Changed(index);
}

void FleetRunner::ReadReport(int index) {
    DeviceRun& run = runs_[index];
    QFile file(run.reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // A report that is unreadable or still being written, or one equal to the last, is ignored, so
    // OnChanged fires only on real changes.
    if (!document.isObject() || document.object() == run.report)
        return;
    run.report = document.object();
    Changed(index);
}

void FleetRunner::Ended(int index, int exitCode, const QString& problem) {
    DeviceRun& run = runs_[index];
    // Guards against ending the same run twice, which would count running_ down twice.
    if (run.state == DeviceRun::State::Ended)
        return;
    --running_;
    watcher_.removePath(run.folder);
    // A last read after the program has exited picks up a final report the watcher may not have
    // delivered.
    ReadReport(index);
    run.state = DeviceRun::State::Ended;
    run.exitCode = exitCode;
    run.problem = problem;
    Changed(index);
    Fill();
}

} // namespace fleet
