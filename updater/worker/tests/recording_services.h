#pragma once

#include "updater/worker/run_services.h"

#include <mutex>
#include <string>
#include <vector>

namespace workertest {

struct Box {
    std::string text;
    std::string caption;
    int flags;
    bool operator==(const Box&) const = default;
};

// Run services for tests: boxes recorded and answered Yes, waits skipped,
// watchdogs scaled to a hundredth, routines run on the calling thread.
class RecordingServices : public vxfarsend::RunServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, int flags) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back({text, caption, flags});
        return 6;
    }
    void ShowMessage(const std::string& text) override { MessageBox(text, "", 0); }
    void Sleep(std::chrono::milliseconds) override {}
    std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) override { return limit / 100; }
    void Synchronize(const std::function<void()>& routine) override { routine(); }
    bool StartArpClear(const std::string&) override { return arpStarts_; }

    std::vector<Box> Boxes() const {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

    bool arpStarts_ = true;

private:
    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
};

} // namespace workertest
