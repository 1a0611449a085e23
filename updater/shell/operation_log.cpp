/*
 * Writes the operation log. CreateLogWithBanner starts the file with the banner, AppendLogLine
 * adds lines ending in CR LF, and BackupLog at exit copies the log onto the end of a backup file.
 * Each append opens and closes the file on its own and never creates it, so CreateLogWithBanner
 * must have run first.
 */
#include "updater/shell/operation_log.h"

#include "platform/posix/owned_fd.h"
#include "platform/posix/write_all.h"
#include "platform/vcl/application.h"
#include "platform/win32/file_replace.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vxfarsend {

const char* const kLogBanner = "***********Arvesta VX-Series Farsend**********\r\n";

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

bool AppendOnce(const std::string& path, const std::string& bytes) {
    // Open for writing without creating: a log that vanished is an error, not a new log.
    vx::posix::OwnedFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd)
        return false;
    // This seeks to the end instead of opening in append mode. It reports success only when the
    // seek, the full write and the close all succeed.
    const bool written = lseek(fd.Get(), 0, SEEK_END) >= 0 && vx::posix::WriteAll(fd.Get(), bytes);
    return fd.Close() && written;
}

// The whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWhole(const std::string& path) {
    File file = Open(path, "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

} // namespace

std::string StartTimeLine(const std::tm& local) {
    char line[128];
    // tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1. No field is
    // zero-padded.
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
    // The second AppendOnce runs only when the first fails, which gives exactly one retry before
    // the error box.
    if (AppendOnce(path, bytes) || AppendOnce(path, bytes))
        return true;
    vcl::Application.MessageBox("Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP);
    return false;
}

void BackupLog(const std::string& start_directory, bool run_completed, bool backup_on) {
    // A completed run or a switched-off backup skips everything, including the read of the log.
    if (run_completed || !backup_on)
        return;
    const std::optional<std::string> log = ReadWhole(start_directory + "/VXFarsend.log");
    if (!log) {
        vcl::Application.MessageBox("Log Buck Up Error : Inputfile", "Error", vcl::MB_ICONSTOP);
        return;
    }
    // The backup is replaced whole, so a kill while it grows never leaves it torn.
    const std::string backup = start_directory + "/VXFarsend.logbkup";
    std::error_code missing;
    const std::optional<std::string> kept =
        std::filesystem::exists(backup, missing) ? ReadWhole(backup) : std::optional<std::string>("");
    if (!kept || !win32::ReplaceFileContents(backup, *kept + *log))
        vcl::Application.MessageBox("Log Buck Up Error : OutputFile", "Error", vcl::MB_ICONSTOP);
}

} // namespace vxfarsend
