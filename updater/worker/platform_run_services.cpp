/*
 * Implements RunServices by forwarding each member to the VCL application, main-thread and win32
 * helpers, and the host network's ARP starter.
 */
#include "updater/worker/platform_run_services.h"

#include "platform/vcl/application.h"
#include "platform/vcl/main_thread.h"
#include "platform/win32/clock.h"
#include "platform/win32/process_exit.h"
#include "updater/shell/host_network.h"

int PlatformRunServices::MessageBox(const std::string& text, const std::string& caption, int flags) {
    return vcl::Application.MessageBox(text, caption, flags);
}

void PlatformRunServices::ShowMessage(const std::string& text) { vcl::ShowMessage(text); }

void PlatformRunServices::Sleep(std::chrono::milliseconds wait) { win32::Sleep(static_cast<unsigned>(wait.count())); }

std::chrono::milliseconds PlatformRunServices::Scaled(std::chrono::milliseconds limit) { return win32::Scaled(limit); }

void PlatformRunServices::Synchronize(const std::function<void()>& routine) { vcl::RunOnMainThread(routine); }

void PlatformRunServices::ExitProcess(int code) { win32::ExitProcess(static_cast<unsigned>(code)); }

// The global qualifier reaches the host network function of the same name instead of recursing
// into this member.
bool PlatformRunServices::StartArpClear(const std::string& address) { return ::StartArpClear(address); }
