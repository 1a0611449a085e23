#include "updater/worker/update_files.h"

#include "updater/worker/update_run.h"

UpdateFiles::UpdateFiles(std::unique_ptr<RunWindow> window, std::shared_ptr<RunServices> services)
    : vcl::TThread(true), window_(std::move(window)), services_(std::move(services)) {}

void UpdateFiles::Execute() {
    try {
        UpdateRun(*window_, services_).Execute();
    } catch (const RunEnded&) {
        // The run stopped after its message; the window stays.
    } catch (const RunTerminated&) {
        // The process was ended but its end returned here (a test's own run services).
    }
}
