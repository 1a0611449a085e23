/*
 * Runs one UpdateRun on this thread and stores its outcome for TakeOutcome.
 */
#include "updater/worker/update_files.h"

#include "updater/worker/update_run.h"

using namespace vxfarsend;

UpdateFiles::UpdateFiles(std::unique_ptr<RunWindow> window, std::shared_ptr<RunServices> services)
    : vcl::TThread(true), window_(std::move(window)), services_(std::move(services)) {}

void UpdateFiles::Execute() {
    outcome_ = UpdateRun(*window_, services_).Execute();
}
