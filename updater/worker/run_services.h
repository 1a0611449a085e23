#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vxfarsend {

// Message box flags of the run.
inline constexpr int kBoxError = 16;
inline constexpr int kBoxWarning = 48;
inline constexpr int kBoxInformation = 64;
inline constexpr int kBoxQuestion = 68;
inline constexpr int kAnswerNo = 7;

// What a run needs from the program around it: message boxes, the one clock, calls on the main
// thread and the ARP command. Side threads share it (it lives as long as the
// longest of them), so every member may be called from any thread.
class RunServices {
public:
    virtual ~RunServices() = default;

    // A modal box from the calling thread; the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
    // A plain message dialog without caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // Waits on the program's clock (scaled for simulated devices and tests).
    virtual void Sleep(std::chrono::milliseconds wait) = 0;
    // A watchdog limit on the program's clock, as a real duration to wait for a thread.
    virtual std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) = 0;
    // Runs the routine on the main thread while the caller waits.
    virtual void Synchronize(const std::function<void()>& routine) = 0;
    // Starts "arp -d ADDRESS" without waiting for it; false when it could not be started.
    virtual bool StartArpClear(const std::string& address) = 0;
};

} // namespace vxfarsend
