/*
 * Writes the run log line by line, reopening the file in append mode for every line, so the writer
 * holds no open handle between lines.
 */
#include "updater/worker/run_log.h"

#include <cstdio>

namespace vxfarsend {

namespace {

constexpr std::size_t kLongestLine = 2045;

} // namespace

RunLog::RunLog(std::string runDirectory, std::shared_ptr<RunServices> services)
    : path_(std::move(runDirectory) + "/VXFarsend.log"), services_(std::move(services)) {}

bool RunLog::Write(std::string_view text) {
    std::string line(text.substr(0, kLongestLine));
    line += "\r\n";
    if (Append(line) || Append(line))
        return true;
    services_->MessageBox("Logfile : The file doesn't open it.", "error", kBoxError);
    return false;
}

bool RunLog::Append(std::string_view line) {
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // A line counts as written only when every byte went out and fclose succeeded, since fclose
    // flushes the buffer.
    return std::fclose(file) == 0 && written;
}

} // namespace vxfarsend
