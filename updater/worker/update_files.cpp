#include "updater/worker/update_files.h"

#include "updater/worker/platform_run_services.h"
#include "updater/worker/update_run.h"

UpdateFiles::UpdateFiles(TVXFarsend& form) : vcl::TThread(true), form_(form) {}

void UpdateFiles::Execute() {
    try {
        UpdateRun(form_, std::make_shared<PlatformRunServices>()).Execute();
    } catch (const RunEnded&) {
        // The run stopped after its message; the window stays.
    } catch (const RunTerminated&) {
        // The process was ended but its end returned here (a test's own run services).
    }
}
