#pragma once

#include "platform/wininet/wininet.h"
#include "updater/worker/run_log.h"
#include "updater/worker/run_services.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The run's internet and connection handles. Side threads hold the same object, so a thread
// abandoned after its watchdog still reads valid memory. Handles still open when the last holder
// lets go (a run that ended the process) are closed then.
struct DeviceLink {
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink() {
        if (HINTERNET open = connection.exchange(nullptr))
            InternetCloseHandle(open);
        if (HINTERNET open = internet.exchange(nullptr))
            InternetCloseHandle(open);
    }

    std::atomic<HINTERNET> internet{nullptr};
    std::atomic<HINTERNET> connection{nullptr};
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
    // Undoes what the run set on the window for its duration; runs wherever the run ends, before
    // the process ends too.
    std::function<void()> atEnd;

    bool Log(std::string_view text) const { return log->Write(text); }
    int Box(const std::string& text, const std::string& caption, int flags) const {
        return services->MessageBox(text, caption, flags);
    }
    void Sleep(std::chrono::milliseconds wait) const { services->Sleep(wait); }

    // Ends the process; the run stops here even where a test intercepts the exit.
    [[noreturn]] void Terminate(int exitCode) const {
        if (atEnd)
            atEnd();
        services->ExitProcess(exitCode);
        throw RunTerminated{exitCode};
    }
};

// Thrown where the run ends without ending the process; caught by Execute.
struct RunEnded {};
