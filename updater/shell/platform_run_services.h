#pragma once

#include "updater/worker/run_services.h"

namespace vxfarsend {

// The run's services on the program's own seams: the message box responder, the scaled clock,
// the main thread's event loop and the ARP command.
class PlatformRunServices : public RunServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, int flags) override;
    void ShowMessage(const std::string& text) override;
    void Sleep(std::chrono::milliseconds wait) override;
    std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) override;
    void Synchronize(const std::function<void()>& routine) override;
    bool StartArpClear(const std::string& address) override;
};

} // namespace vxfarsend
