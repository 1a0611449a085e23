#pragma once

#include "platform/wininet/wininet.h"
#include "updater/worker/run_log.h"
#include "updater/worker/run_outcome.h"
#include "updater/worker/run_services.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace vxfarsend {

// The run's internet and connection handles. Side threads hold the same object, so a thread
// abandoned after its watchdog still reads valid memory. Handles still open when the last holder
// lets go (a fatal run's outcome, once the program is done with it) are closed then.
struct DeviceLink {
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink() { Close(); }

    // Closes both handles (internet first), each when open.
    void Close() {
        if (HINTERNET open = internet.exchange(nullptr))
            InternetCloseHandle(open);
        if (HINTERNET open = connection.exchange(nullptr))
            InternetCloseHandle(open);
    }

    std::atomic<HINTERNET> internet{nullptr};
    std::atomic<HINTERNET> connection{nullptr};
};

// Carries a run that stops before its close from the step that stopped it to
// UpdateRun::Execute, which returns the outcome.
struct RunStopped {
    RunOutcome outcome;
};

// What the worker's routines share during one run: the services around the run, its log, the
// device connection and the run's connection state.
struct RunContext {
    std::shared_ptr<RunServices> services;
    std::shared_ptr<RunLog> log;
    std::shared_ptr<DeviceLink> link = std::make_shared<DeviceLink>();
    std::string hostAddress;
    INTERNET_PORT ftpPort = INTERNET_DEFAULT_FTP_PORT;
    bool commandModeOpen = false;
    // What the layer knew about the last step that failed (the device's reply, the wait that ran
    // out), as one line for the log after the failure line; set where the step failed.
    std::string failure;

    bool Log(std::string_view text) const { return log->Write(text); }
    int Box(const std::string& text, const std::string& caption, int flags) const {
        return services->MessageBox(text, caption, flags);
    }
    void Sleep(std::chrono::milliseconds wait) const { services->Sleep(wait); }

    // Stops the run here; the program ends with `exitCode` once the run has returned.
    [[noreturn]] void Terminate(int exitCode) const {
        throw RunStopped{{.end = RunOutcome::End::Fatal, .exitCode = exitCode, .openLink = link}};
    }
};

} // namespace vxfarsend
