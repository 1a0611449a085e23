#pragma once

#include "updater/worker/category_table.h"
#include "updater/worker/device_version.h"

#include <array>
#include <string>
#include <vector>

namespace vxfarsend {

// What the search of the update folder needs to know about the device and the window.
struct SearchInputs {
    std::string updateFolder;
    std::string identityBefore;
    DeviceVersion versionBefore;
    int rebootWait = 100;
    std::string updateFilesVersion;
    bool alwaysCpuUpdate = false;
};

// Which categories run, with which files and what each adds to the progress bar. A single-file
// category holds its one name in its list.
struct SearchOutcome {
    std::array<std::vector<std::string>, kCategoryCount> files;
    std::array<bool, kCategoryCount> enabled{};
    std::array<int, kCategoryCount> weight{};
    std::vector<std::string> logLines; // from the START line to the END line, in order
};

SearchOutcome SearchUpdateFiles(const SearchInputs& inputs);

} // namespace vxfarsend
