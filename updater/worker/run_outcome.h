#pragma once

#include <memory>

namespace vxfarsend {

struct DeviceLink;

// How a run ended, for the program that started it to act on.
struct RunOutcome {
    enum class End {
        Completed, // the run reached its close, whatever became of the categories
        Ended,     // the run stopped after its message; the program goes on
        Fatal,     // the program ends with exitCode, after the box that said why
    };
    End end = End::Completed;
    int exitCode = 0;
    // A fatal run's device connection as the run left it: the process ends with it still open,
    // so the device sees no more commands after the box.
    std::shared_ptr<DeviceLink> openLink;
};

} // namespace vxfarsend
