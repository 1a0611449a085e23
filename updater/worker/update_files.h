#pragma once

#include "platform/vcl/thread.h"
#include "updater/worker/run_outcome.h"
#include "updater/worker/run_services.h"
#include "updater/worker/run_window.h"

#include <memory>

// One update run against the device; created suspended by the main window's Update command,
// freed when Execute returns. It never ends the process: a fatal run says so in its outcome.
class UpdateFiles : public vcl::TThread {
public:
    UpdateFiles(std::unique_ptr<vxfarsend::RunWindow> window,
                std::shared_ptr<vxfarsend::RunServices> services);

    // How the run ended; for OnTerminate, once Execute has returned.
    vxfarsend::RunOutcome TakeOutcome() { return std::move(outcome_); }

protected:
    void Execute() override;

private:
    std::unique_ptr<vxfarsend::RunWindow> window_;
    std::shared_ptr<vxfarsend::RunServices> services_;
    vxfarsend::RunOutcome outcome_;
};
