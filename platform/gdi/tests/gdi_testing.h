#pragma once

// Helpers for tests of code that posts to gdi windows: a QApplication for the whole test program
// (made before the first test, deleted after the last), an event pump, and a window that records
// the messages it gets.

#include "platform/gdi/window.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace gditest {

// Handles posted messages until `done` holds or `timeout` passes; returns `done()`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Handles posted messages for `duration`.
void PumpFor(std::chrono::milliseconds duration);

struct RecordedMessage {
    gdi::UINT message;
    gdi::WPARAM wParam;
    gdi::LPARAM lParam;
};

// A window whose procedure appends every posted message to a list. What a message carries stays the
// test's to free (see `dropped` for those never handled).
class RecordingWindow : public gdi::WindowProcedure {
public:
    explicit RecordingWindow(gdi::DroppedMessageProc dropped = nullptr);
    ~RecordingWindow() override;

    gdi::HWND Handle() const { return handle_; }
    std::vector<RecordedMessage> Messages() const;
    void Destroy();

    gdi::LRESULT HandleMessage(gdi::HWND window, gdi::UINT message, gdi::WPARAM wParam,
                               gdi::LPARAM lParam) override;
    void Paint(gdi::HDC, const gdi::RECT&) override {}

private:
    gdi::HWND handle_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
};

} // namespace gditest
