/*
 * Starts the simulated vxdevice program as a child process, with its state file in a scratch
 * folder of its own, then learns the ports it chose by polling that JSON file. State, CommandLines
 * and WaitForState reread the file on every call instead of keeping a copy.
 */
#include "tests/support/vxdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vxtest {

namespace {

std::vector<std::string> CommandLine(const VxDeviceOptions& options, const std::filesystem::path& stateFile) {
    // Port 0 lets the device pick a free port; it reports the one it took in the state file.
    std::vector<std::string> argv = {BuiltProgram("vxdevice"),
                                     "--ftp-port",
                                     "0",
                                     "--state-file",
                                     stateFile.string(),
                                     "--restart-seconds",
                                     std::to_string(options.restartSeconds)};
    if (options.imageServer) {
        argv.insert(argv.end(), {"--image-port", "0", "--recv-port", std::to_string(options.recvPort)});
    } else {
        // Without the image server recvPort is not passed at all.
        argv.insert(argv.end(), {"--image-port", "off"});
    }
    if (!options.identity.empty())
        argv.insert(argv.end(), {"--identity", options.identity});
    for (const std::string& fault : options.faults)
        argv.insert(argv.end(), {"--fault", fault});
    argv.insert(argv.end(), options.extraArguments.begin(), options.extraArguments.end());
    return argv;
}

QJsonObject ReadState(const std::filesystem::path& file) {
    QFile input(QString::fromStdString(file.string()));
    // A missing file, as before the device first writes it, gives an empty object, which the
    // constructor's poll treats as not ready yet.
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(input.readAll()).object();
}

} // namespace

VxDevice::VxDevice(const VxDeviceOptions& options) {
    // scratch_ is declared before process_, so the folder exists before the child starts, and
    // process_ is destroyed before the folder is removed.
    process_ = std::make_unique<ChildProcess>(CommandLine(options, StateFilePath()));
    // Polls every 10 ms, 1000 times at most; "ftpPort" appearing in the state means the device
    // listens. A child that has already exited (a zero-timeout Wait returns other than -1) fails
    // at once instead of waiting out the 10 s.
    for (int waited = 0; waited < 10000; waited += 10) {
        const QJsonObject state = ReadState(StateFilePath());
        if (state.contains("ftpPort")) {
            ftpPort_ = state.value("ftpPort").toInt();
            imagePort_ = state.value("imagePort").toInt();
            return;
        }
        if (process_->Wait(std::chrono::milliseconds(0)) != -1)
            throw std::runtime_error("vxdevice ended before it listened");
        SleepMs(10);
    }
    throw std::runtime_error("vxdevice did not listen within 10 s");
}

VxDevice::~VxDevice() = default;

QJsonObject VxDevice::State() const {
    return ReadState(StateFilePath());
}

std::vector<std::string> VxDevice::CommandLines() const {
    std::vector<std::string> lines;
    for (const QJsonValue& command : State().value("commands").toArray())
        lines.push_back(command.toObject().value("line").toString().toStdString());
    return lines;
}

bool VxDevice::MakeUpdateFiles(const std::filesystem::path& dir) {
    // Runs a separate vxdevice process in file-making mode; success is its exit status 0.
    return RunAndWait({BuiltProgram("vxdevice"), "--make-update-files", dir.string()}) == 0;
}

void VxDevice::SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace vxtest
