#include "updater/worker/update_files.h"

#include "platform/win32/process_exit.h"
#include "updater/worker/platform_run_services.h"
#include "updater/worker/update_run.h"

UpdateFiles::UpdateFiles(TVXFarsend& form) : vcl::TThread(true), form_(form) {}

void UpdateFiles::Execute() {
    try {
        UpdateRun(form_, std::make_shared<PlatformRunServices>()).Execute();
    } catch (const RunEnded&) {
        // The run stopped after its message; the window stays.
    } catch (const RunTerminated&) {
        // The process was ended; a test's exit handler let the thread unwind to here.
    } catch (const win32::ProcessEnded&) {
    }
}
