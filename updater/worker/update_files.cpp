#include "updater/worker/update_files.h"

UpdateFiles::UpdateFiles(TVXFarsend& form) : vcl::TThread(true), form_(form) {}

void UpdateFiles::Execute() {}
