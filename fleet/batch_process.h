#pragma once

#include "platform/posix/owned_fd.h"

#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace fleet {

// One program started from an argument vector (posix_spawn, no shell) in a folder of its own, with
// standard input from /dev/null and standard output and error into one file. Its end is seen on
// the event loop through a process descriptor, so nothing polls and no thread waits.
// (QProcess would do, but its clone() start is beyond ThreadSanitizer, which CI runs us under.)
class BatchProcess {
public:
    BatchProcess() = default;
    ~BatchProcess(); // kills and reaps a program still running
    BatchProcess(const BatchProcess&) = delete;
    BatchProcess& operator=(const BatchProcess&) = delete;

    // Called on the event loop's thread once the program has ended: its exit code, or -1 when
    // it was ended by a signal.
    std::function<void(int exitCode)> OnExit;

    // False and `error` set when the program could not be started.
    bool Start(const QString& program, const QStringList& arguments, const QString& folder,
               const QString& outputFile, QString& error);

private:
    void Reap();

    pid_t pid_ = -1;
    vx::posix::OwnedFd pidfd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace fleet
