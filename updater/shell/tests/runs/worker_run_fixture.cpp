/*
 * Drives one Update run of a real main window against a vxdevice, then exposes what the run left
 * behind. SetUp moves into the scratch folder, scales clock waits down, installs the recording
 * responder and the exit handler, and writes the sample update files. StartDevice must come before
 * RunUpdate, and WriteProgramFiles may replace the program files in between. RunUpdate spins a Qt
 * event loop until the window reports RunEnded or the intercepted exit records a code, collecting
 * each status-bar text on the way. The readers then inspect the log, the device's received
 * commands, the settings file and the device state, and TearDown restores the global changes.
 */
#include "updater/shell/tests/runs/worker_run_fixture.h"

#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "platform/win32/clock.h"
#include "platform/win32/process_exit.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "updater/shell/vx_farsend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace workertest {

namespace {

// Creates the QCoreApplication on the first call and keeps it for the rest of the process. argc
// and argv are static because QCoreApplication keeps referring to them for its whole life.
QCoreApplication& Qt() {
    static int argc = 1;
    static char name[] = "worker_run_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

} // namespace

void WorkerRun::SetUp() {
    // Checked first, before any of the global state below is changed.
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    Qt();
    statusTexts_.clear();
    onStatus_ = nullptr;
    closedByTimer_ = false;
    runEnded_ = false;
    // Saved so TearDown can return to it. The program's files are all opened relative to the
    // current folder, which from here on is the scratch folder.
    previousDirectory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_.Path());
    vcl::Application.SetExeName((folder_ / "VXFarsend").string());
    // Every wait on the clock is multiplied by 0.001, so the window's 100 ms timer lasts 0.1 ms;
    // TearDown sets the scale back to 1.
    win32::SetTimeScale(0.001);
    responder_ = std::make_unique<vcl::ScopedRecordingResponder>();
    exitCode_.reset();
    // The program's exit only records its code here; RunUpdate treats a recorded code as one way
    // the run ends.
    win32::SetExitHandler([this](unsigned code) { exitCode_ = code; });
    // ASSERT_TRUE returns from SetUp on failure, so a test never runs without the update files.
    ASSERT_TRUE(vxtest::VxDevice::MakeUpdateFiles(folder_.Path()));
}

void WorkerRun::TearDown() {
    // The window goes first, then the device it talked to; the exit handler and the time scale are
    // restored only after both are gone.
    form_.reset();
    device_.reset();
    win32::SetExitHandler({});
    win32::SetTimeScale(1);
    responder_.reset();
    // Empty when SetUp stopped before saving the folder, in which case the current folder is left
    // as it is.
    if (!previousDirectory_.empty())
        std::filesystem::current_path(previousDirectory_);
}

void WorkerRun::StartDevice(const vxtest::VxDeviceOptions& options) {
    device_ = std::make_unique<vxtest::VxDevice>(options);
    // Program files written earlier by WriteProgramFiles are kept; otherwise the parameter file
    // gets "L" so the log stays after success, and the settings file is empty.
    if (!std::filesystem::exists(folder_ / "VXFarsend.prm"))
        WriteProgramFiles("L");
}

void WorkerRun::WriteProgramFiles(const std::string& parameters, const std::vector<std::string>& settings) {
    vxtest::WriteFile(folder_ / "VXFarsend.prm", parameters + "\r\n");
    std::string ini;
    // Every line gets CRLF, so {"[SETTING]", "USER=x"} becomes "[SETTING]\r\nUSER=x\r\n"; an empty
    // list writes an empty settings file.
    for (const std::string& line : settings)
        ini += line + "\r\n";
    vxtest::WriteFile(folder_ / "VXFarsend.ini", ini);
}

void WorkerRun::KeepUpdateFiles(const std::vector<std::string>& names) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES")) {
        // Each entry whose file name is not in `names` is removed, folders included. With an empty
        // list nothing matches, so every entry is removed.
        if (std::find(names.begin(), names.end(), entry.path().filename().string()) == names.end())
            std::filesystem::remove_all(entry.path());
    }
}

void WorkerRun::AddUpdateFile(const std::string& name, const std::string& bytes) {
    vxtest::WriteFile(folder_ / "UPDATEFILES" / name, bytes);
}

void WorkerRun::RunUpdate() {
    // ASSERT_TRUE returns from RunUpdate here, so no window is created without a device.
    ASSERT_TRUE(device_) << "StartDevice first";
    form_ = std::make_unique<TVXFarsend>();
    // The window connects to the device's FTP port on the loopback address.
    form_->FtpPort = device_->FtpPort();
    form_->IPHost.SetText("127.0.0.1");
    // Shown without FormShow's warnings, so that the closing timer's Close shows as hidden.
    form_->SetVisible(true);
    // Stores each status text in order and passes it to onStatus_ when one is set; the handler
    // runs inside the event loop below, on this thread.
    auto statusConnection = form_->StatusBar.TextSet.Connect([this] {
        statusTexts_.push_back(form_->StatusBar.SimpleText());
        if (onStatus_)
            onStatus_(statusTexts_.back());
    });
    auto endConnection = form_->RunEnded.Connect([this] { runEnded_ = true; });

    // Starts the run; whether it has ended is decided only by the flags polled below.
    form_->UPDATEClick();
    // The run ends by returning to the window (RunEnded), by the process exit, or, after success,
    // by the timer that closes the window.
    const auto finished = [this] { return runEnded_ || ExitCode().has_value(); };
    QEventLoop loop;
    QTimer poll;
    // The end is signalled through flags rather than a signal the loop could wait on, so a 5 ms
    // timer checks them and quits the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start(5);
    // A hard limit of 120000 ms: the loop quits even if the run never ended, and the assertion
    // below then reports it.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(finished()) << "the run did not end within two minutes";
    // After an intercepted exit the window is not checked for the closing timer, so closedByTimer_
    // stays false.
    if (ExitCode())
        return;
    // Give the closing timer (100 ms, scaled) its tick.
    QEventLoop settle;
    // 50 ms of real time outlasts the closing timer's 100 ms scaled by 0.001.
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    // A window hidden by now was closed by the timer; one still visible means the run returned to
    // the window.
    closedByTimer_ = !form_->Visible();
}

std::vector<std::string> WorkerRun::LogLines() const {
    std::vector<std::string> lines;
    const auto path = folder_ / "VXFarsend.log";
    if (!std::filesystem::exists(path))
        return lines;
    const std::string text = vxtest::ReadFile(path);
    // Splits at each CRLF and drops any text after the last one, so "a\r\nb\r\nc" gives "a" and
    // "b".
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool WorkerRun::LogHas(const std::string& line) const {
    const std::vector<std::string> lines = LogLines();
    // Matches whole lines only; a line that merely contains `line` does not count.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int WorkerRun::CommandCount(const std::string& line) const {
    const std::vector<std::string> lines = device_->CommandLines();
    // Counts exact matches among every command line the device received; needs StartDevice to have
    // run.
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> WorkerRun::BoxTexts() const {
    std::vector<std::string> texts;
    for (const vcl::MessageBoxRequest& box : Boxes())
        texts.push_back(box.Text);
    return texts;
}

std::optional<unsigned> WorkerRun::ExitCode() const {
    return exitCode_;
}

std::string WorkerRun::Setting(const std::string& section, const std::string& key) const {
    // "<missing>" comes back when the section or the key is absent, which lets a test tell an
    // absent key from an empty value.
    return vcl::TIniFile((folder_ / "VXFarsend.ini").string()).ReadString(section, key, "<missing>");
}

std::vector<std::string> WorkerRun::Applied(const std::string& category) const {
    std::vector<std::string> names;
    const QJsonArray entries =
        device_->State()["categories"].toObject()[QString::fromStdString(category)].toArray();
    for (const auto& entry : entries)
        names.push_back(entry.toObject()["name"].toString().toStdString());
    return names;
}

} // namespace workertest
