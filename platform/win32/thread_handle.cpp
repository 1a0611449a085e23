/*
 * A detached thread runs the body and records its exit code in a State shared with the handle,
 * guarded by a mutex with a condition variable that Wait and ExitCode read.
 */
#include "platform/win32/thread_handle.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace win32 {

struct ThreadHandle::State {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<std::uint32_t> exitCode;
};

ThreadHandle::ThreadHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

ThreadHandle::~ThreadHandle() = default;

std::unique_ptr<ThreadHandle> ThreadHandle::Start(std::function<std::uint32_t()> body) {
    auto state = std::make_shared<State>();
    try {
        // The lambda holds its own shared_ptr, so State outlives a handle destroyed first.
        std::thread([state, body = std::move(body)] {
            std::uint32_t code = 1;
            try {
                code = body();
            } catch (...) {
                code = 1;
            }
            std::lock_guard lock(state->mutex);
            state->exitCode = code;
            state->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<ThreadHandle>(new ThreadHandle(std::move(state)));
}

bool ThreadHandle::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    // The predicate returns at once when the thread already ended and ignores spurious wakeups.
    return state_->ended.wait_for(lock, timeout, [&] { return state_->exitCode.has_value(); });
}

std::uint32_t ThreadHandle::ExitCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->exitCode.value_or(STILL_ACTIVE);
}

} // namespace win32
