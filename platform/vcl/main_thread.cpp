#include "platform/vcl/main_thread.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sys/eventfd.h>

namespace vcl {
namespace {

// One routine handed to the main thread, and what came of it.
struct Call {
    const std::function<void()>* routine;
    bool done = false;
    std::exception_ptr error;
};

// The calls wait in a queue of our own under a standard mutex, and an event counter that the
// main thread watches wakes it: no object crosses the threads inside Qt, so every hand-over is
// visible to the thread sanitizer.
std::mutex queue_mutex;
std::condition_variable call_done;
std::deque<std::shared_ptr<Call>> queue;
std::atomic<int> wake_fd{-1};

void RunQueuedCalls() {
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(queue_mutex);
            if (queue.empty())
                return;
            call = queue.front();
            queue.pop_front();
        }
        // An exception must not cross the event loop: it goes back to the caller's thread.
        std::exception_ptr error;
        try {
            (*call->routine)();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(queue_mutex);
        call->error = error;
        call->done = true;
        call_done.notify_all();
    }
}

// Runs in the application object's constructor, on the main thread.
void WatchWakeUps() {
    if (wake_fd < 0)
        wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto* notifier = new QSocketNotifier(wake_fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        eventfd_t count = 0;
        eventfd_read(wake_fd, &count);
        RunQueuedCalls();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchWakeUps)

bool IsMainThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnMainThread(const std::function<void()>& routine) {
    if (IsMainThread()) {
        routine();
        return;
    }
    const auto call = std::make_shared<Call>(Call{&routine, false, nullptr});
    {
        std::lock_guard lock(queue_mutex);
        queue.push_back(call);
    }
    eventfd_write(wake_fd, 1);
    std::unique_lock lock(queue_mutex);
    call_done.wait(lock, [&] { return call->done; });
    if (call->error)
        std::rethrow_exception(call->error);
}

} // namespace vcl
