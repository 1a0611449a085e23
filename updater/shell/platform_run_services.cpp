#include "updater/shell/platform_run_services.h"

#include "platform/vcl/application.h"
#include "platform/vcl/main_thread.h"
#include "platform/win32/clock.h"
#include "updater/shell/host_network.h"

#include <algorithm>

namespace vxfarsend {

int PlatformRunServices::MessageBox(const std::string& text, const std::string& caption, int flags) {
    return vcl::Application.MessageBox(text, caption, flags);
}

void PlatformRunServices::ShowMessage(const std::string& text) {
    vcl::ShowMessage(text);
}

void PlatformRunServices::Sleep(std::chrono::milliseconds wait) {
    win32::Sleep(static_cast<unsigned>(wait.count()));
}

// A watchdog never shrinks below a second: with every other wait scaled to nothing, a device on
// loopback still needs a moment to log in or answer.
std::chrono::milliseconds PlatformRunServices::Scaled(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    return std::min(limit, std::max(win32::Scaled(limit), 1000ms));
}

void PlatformRunServices::Synchronize(const std::function<void()>& routine) {
    vcl::RunOnMainThread(routine);
}

bool PlatformRunServices::StartArpClear(const std::string& address) {
    return vxfarsend::StartArpClear(address);
}

} // namespace vxfarsend
