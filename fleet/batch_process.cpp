/*
 * Starts one program with posix_spawn and hands its end to the event loop. The child gets its own
 * working folder, standard input from /dev/null, and standard output and error in one file. Start
 * then opens a process descriptor for the child and watches it with a QSocketNotifier, so Reap
 * runs on the loop's thread when the child ends and reports the code through OnExit. pid_ is the
 * shared state: it is positive while a child has not been reaped and -1 afterwards. The destructor
 * kills and reaps any child still at a positive pid_.
 */
#include "fleet/batch_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fleet {

BatchProcess::~BatchProcess() {
    if (pid_ > 0) {
        // SIGKILL cannot be caught, so the blocking waitpid that follows returns once the child is
        // gone.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool BatchProcess::Start(const QString& program, const QStringList& arguments, const QString& folder,
                         const QString& outputFile, QString& error) {
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const std::string directory = folder.toStdString();
    const std::string output = outputFile.toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they are added. The chdir comes first, so a
    // relative output path opens inside the run folder.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Added after descriptor 1 is opened, so standard error shares that same open file and its
    // offset.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so that number is what
    // strerror describes.
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = QStringLiteral("%1 could not be started: %2").arg(program, std::strerror(spawned));
        return false;
    }
    pid_ = pid;
    // If this fails, pid_ still holds the running child, and destroying the object kills and reaps
    // it.
    pidfd_.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    if (!pidfd_) {
        error = QStringLiteral("%1 cannot be followed: %2").arg(program, std::strerror(errno));
        return false; // the destructor ends it
    }
    notifier_ = std::make_unique<QSocketNotifier>(pidfd_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Reap(); });
    return true;
}

// The descriptor turns readable once the program has ended.
void BatchProcess::Reap() {
    // The descriptor stays readable after the child has ended, so the notifier is switched off
    // before the wait; otherwise it would keep firing.
    notifier_->setEnabled(false);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_)
        return;
    pid_ = -1;
    if (OnExit)
        OnExit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

} // namespace fleet
