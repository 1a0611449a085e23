/*
 * Runs Execute on a detached std::thread that Resume starts, at most once. The flags live in State
 * behind a shared_ptr, so Run can still mark the thread finished after the object has deleted
 * itself. WaitFor and the destructor block on finished_changed until Run sets `finished`.
 */
#include "platform/vcl/thread.h"

#include "platform/vcl/application.h"
#include "platform/vcl/main_thread.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vcl {

struct TThread::State {
    std::mutex mutex;
    std::condition_variable finished_changed;
    bool started = false;
    bool finished = false;
};

TThread::TThread(bool CreateSuspended) : state_(std::make_shared<State>()) {
    if (!CreateSuspended)
        throw std::invalid_argument("TThread must be created suspended");
}

TThread::~TThread() {
    std::unique_lock lock(state_->mutex);
    // A started thread that does not free itself still uses `this` in Run, so the destructor waits
    // for it.
    if (state_->started && !FreeOnTerminate)
        state_->finished_changed.wait(lock, [this] { return state_->finished; });
}

void TThread::Resume() {
    {
        std::lock_guard lock(state_->mutex);
        // A second Resume does nothing.
        if (state_->started)
            return;
        state_->started = true;
    }
    std::thread([this] { Run(); }).detach();
}

void TThread::WaitFor() {
    std::unique_lock lock(state_->mutex);
    state_->finished_changed.wait(lock, [this] { return state_->finished; });
}

void TThread::Synchronize(const std::function<void()>& routine) {
    RunOnMainThread(routine);
}

void TThread::Run() {
    try {
        Execute();
    } catch (const std::exception& error) {
        RunOnMainThread([&] { Application.ShowException(error); });
    }
    if (OnTerminate)
        RunOnMainThread(OnTerminate);
    // The state pointer and FreeOnTerminate are copied before `delete this`, because members
    // cannot be read afterwards. The copied pointer keeps State alive so waiters can still be
    // notified.
    const auto state = state_;
    const bool free_self = FreeOnTerminate;
    if (free_self)
        delete this;
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->finished_changed.notify_all();
}

} // namespace vcl
