#include "updater/shell/operation_log.h"

#include "platform/vcl/application.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

const char* const kLogBanner = "***********Arvesta VX-Series Farsend**********\r\n";

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

bool AppendOnce(const std::string& path, const std::string& bytes) {
    // Open for writing without creating: a log that vanished is an error, not a new log.
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    bool written = lseek(fd, 0, SEEK_END) >= 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    return close(fd) == 0 && written;
}

} // namespace

std::string StartTimeLine(const std::tm& local) {
    char line[128];
    std::snprintf(line, sizeof line, "Time when application was executed : %d/%d/%d/  %d:%d:%d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return line;
}

bool CreateLogWithBanner(const std::string& path) {
    File file = Open(path, "wb");
    if (!file)
        return false;
    const std::string banner = kLogBanner;
    const bool written = std::fwrite(banner.data(), 1, banner.size(), file.get()) == banner.size();
    return std::fclose(file.release()) == 0 && written;
}

bool AppendLogLine(const std::string& path, const std::string& text) {
    const std::string bytes = text + "\r\n";
    if (AppendOnce(path, bytes) || AppendOnce(path, bytes))
        return true;
    vcl::Application.MessageBox("Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP);
    return false;
}

void BackupLog(const std::string& start_directory, bool run_completed, bool backup_on) {
    if (run_completed || !backup_on)
        return;
    File in = Open(start_directory + "/VXFarsend.log", "rb");
    if (!in) {
        vcl::Application.MessageBox("Log Buck Up Error : Inputfile", "Error", vcl::MB_ICONSTOP);
        return;
    }
    File out = Open(start_directory + "/VXFarsend.logbkup", "ab");
    if (!out) {
        vcl::Application.MessageBox("Log Buck Up Error : OutputFile", "Error", vcl::MB_ICONSTOP);
        return;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        std::fwrite(buffer, 1, n, out.get());
}
