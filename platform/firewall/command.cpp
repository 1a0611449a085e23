/*
 * Runs a firewall tool as a child process without a shell and collects what it prints. RunCommand
 * resolves the program, spawns it with stdin on /dev/null and stdout and stderr on two pipes, then
 * ReadUntilClosed drains both pipes until the child closes them or the deadline passes. Afterwards
 * the child is killed if it overran, and reaped in every case.
 */
#include "platform/firewall/command.h"

#include "platform/posix/owned_fd.h"

#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace firewall {

namespace {

constexpr auto kToolTimeout = std::chrono::seconds(30);

// One output stream of the tool; both ends are closed on exec and at the end.
struct Pipe {
    vx::posix::OwnedFd read;
    vx::posix::OwnedFd write;
    bool Open() {
        int fds[2];
        // O_CLOEXEC keeps these descriptors out of the child apart from the two the spawn
        // duplicates onto its stdout and stderr.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read.Reset(fds[0]);
        write.Reset(fds[1]);
        return true;
    }
};

// Reads both streams until the tool closes them; false when it is still writing at the deadline.
bool ReadUntilClosed(Pipe& out, Pipe& err, CommandResult& result) {
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    pollfd fds[2] = {{out.read.Get(), POLLIN, 0}, {err.read.Get(), POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // One deadline covers the whole read, so a tool that keeps writing small pieces cannot
        // extend it.
        if (left.count() <= 0)
            return false;
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// The firewall tools live in sbin, which an ordinary user's PATH often leaves out.
QString FindProgram(const std::string& name) {
    const QString program = QString::fromStdString(name);
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"});
    return found;
}

} // namespace

std::string CommandResult::Complaint() const {
    if (!started)
        return "not started";
    // stderr wins over stdout and only its first line is kept; with no output at all the exit code
    // is reported, for example "exit code 1", or "exit code -1" when the tool was killed or ended
    // by a signal.
    std::string text = err.empty() ? out : err;
    const std::size_t end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    return text.empty() ? "exit code " + std::to_string(exitCode) : text;
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    const QString program = argv.empty() ? QString() : FindProgram(argv[0]);
    if (program.isEmpty())
        return result;
    const std::string path = program.toStdString();
    std::vector<char*> args{const_cast<char*>(path.c_str())};
    for (std::size_t i = 1; i < argv.size(); ++i)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);

    Pipe out, err;
    if (!out.Open() || !err.Open())
        return result;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out.write.Get(), 1);
    posix_spawn_file_actions_adddup2(&files, err.write.Get(), 2);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        return result;
    result.started = true;
    // The parent must close its write ends, or the pipes never report end of file and every read
    // would run to the timeout.
    out.write.Reset();
    err.write.Reset();
    const bool finished = ReadUntilClosed(out, err, result);
    if (!finished)
        ::kill(pid, SIGKILL);
    int status = 0;
    // exitCode stays -1 unless the child exited normally before the deadline.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (finished && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool HaveProgram(const std::string& name) {
    return !FindProgram(name).isEmpty();
}

} // namespace firewall
