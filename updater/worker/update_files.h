#pragma once

#include "platform/vcl/thread.h"
#include "updater/worker/run_services.h"
#include "updater/worker/run_window.h"

#include <memory>

// One update run against the device; created suspended by the main window's Update command,
// freed when Execute returns.
class UpdateFiles : public vcl::TThread {
public:
    UpdateFiles(std::unique_ptr<RunWindow> window, std::shared_ptr<RunServices> services);

protected:
    void Execute() override;

private:
    std::unique_ptr<RunWindow> window_;
    std::shared_ptr<RunServices> services_;
};
