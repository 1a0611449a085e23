#pragma once

#include "updater/worker/run_services.h"

#include <memory>
#include <string>
#include <string_view>

namespace vxfarsend {

// The worker's line writer: appends one text and CR LF to the log in the run directory. The
// worker and its side threads share one writer; it opens and closes the file per line.
class RunLog {
public:
    RunLog(std::string runDirectory, std::shared_ptr<RunServices> services);

    // Retries once; after a second failure shows "Logfile : The file doesn't open it." and
    // returns false. A text longer than a line holds (2045 characters) is cut to that length.
    bool Write(std::string_view text);

private:
    bool Append(std::string_view line);

    std::string path_;
    std::shared_ptr<RunServices> services_;
};

} // namespace vxfarsend
