#include "platform/firewall/command.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace firewall {

namespace {

constexpr int kToolTimeoutMs = 30'000;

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
    std::string text = err.empty() ? out : err;
    const std::size_t end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    return text.empty() ? "exit code " + std::to_string(exitCode) : text;
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    if (argv.empty())
        return result;
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    const QString program = FindProgram(argv[0]);
    if (program.isEmpty())
        return result;
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

bool HaveProgram(const std::string& name) {
    return !FindProgram(name).isEmpty();
}

} // namespace firewall
