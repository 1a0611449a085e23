/*
 * Provides test helpers for code that posts to gdi windows. A Google Test global environment
 * creates the QApplication before the first test and deletes it after the last. PumpUntil and
 * PumpFor run that application's event loop in short slices. RecordingWindow opens a parentless
 * child window and keeps a lock-guarded list of the messages its procedure handles.
 */
#include "platform/gdi/tests/gdi_testing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace gditest {
namespace {

class QtApplicationEnvironment final : public ::testing::Environment {
public:
    // QApplication requires argc and argv to outlive it, so both are members of the environment
    // that owns it.
    void SetUp() override { application_ = new QApplication(argc_, argv_); }
    // Deleting the application deletes the events still queued, which frees what they carry.
    void TearDown() override { delete application_; }

private:
    int argc_ = 1;
    // A writable array, because argv holds plain char pointers.
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    QApplication* application_ = nullptr;
};

// Registered during static initialization; Google Test takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // done is checked before the timeout, so a condition that holds late still returns true.
        if (timer.elapsed() > timeout.count())
            return false;
        // Handles events for at most 20 ms, then sleeps briefly so waiting does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration) {
    // The condition never holds, so this always runs until the duration ends.
    PumpUntil([] { return false; }, duration);
}

RecordingWindow::RecordingWindow(gdi::DroppedMessageProc dropped) {
    handle_ = gdi::CreateChildWindow(nullptr, gdi::RECT{0, 0, 64, 48}, *this, dropped);
}

RecordingWindow::~RecordingWindow() {
    Destroy();
}

void RecordingWindow::Destroy() {
    if (handle_ != nullptr)
        gdi::DestroyWindow(handle_);
    // Clearing the handle makes a second call, such as the one from the destructor, do nothing.
    handle_ = nullptr;
}

std::vector<RecordedMessage> RecordingWindow::Messages() const {
    // The lock guards the list, because tests read it while their hook runs or after threads have
    // posted.
    std::lock_guard guard(mutex_);
    return messages_;
}

gdi::LRESULT RecordingWindow::HandleMessage(gdi::HWND, gdi::UINT message, gdi::WPARAM wParam,
                                            gdi::LPARAM lParam) {
    // Creation and destruction are not recorded, so the list holds only posted messages.
    if (message == gdi::WM_CREATE || message == gdi::WM_DESTROY)
        return 0;
    std::lock_guard guard(mutex_);
    messages_.push_back(RecordedMessage{message, wParam, lParam});
    return 0;
}

} // namespace gditest
