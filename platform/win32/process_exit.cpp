#include "platform/win32/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

std::mutex mutex;
std::function<void(unsigned)> exit_handler;
std::map<int, std::function<void()>> actions;
int next_action_id = 0;

} // namespace

void SetExitHandler(std::function<void(unsigned)> handler) {
    std::lock_guard lock(mutex);
    exit_handler = std::move(handler);
}

void ExitProcess(unsigned code) {
    std::vector<std::function<void()>> to_run;
    std::function<void(unsigned)> handler;
    {
        std::lock_guard lock(mutex);
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            to_run.push_back(it->second);
        handler = exit_handler;
    }
    for (auto& action : to_run)
        action();
    if (handler)
        handler(code);
    std::fflush(nullptr);
    // Other threads may still run; static destructors must not race them.
    _exit(static_cast<int>(code));
}

ExitAction::ExitAction(std::function<void()> action) {
    std::lock_guard lock(mutex);
    id_ = next_action_id++;
    actions.emplace(id_, std::move(action));
}

ExitAction::~ExitAction() {
    std::lock_guard lock(mutex);
    actions.erase(id_);
}

} // namespace win32
