#pragma once

#include <ctime>
#include <string>

namespace vxfarsend {

// The log's first line: 48 bytes with its CR LF.
extern const char* const kLogBanner;

// "Time when application was executed : 2008/3/7/  9:5:3" for the local time given.
std::string StartTimeLine(const std::tm& local);

// Creates or truncates the log and writes the banner; false when either fails.
bool CreateLogWithBanner(const std::string& path);

// Appends text and CR LF, opening and closing the file; the file must exist. One retry, then
// the box "Logfile : The file doesn't open it." and false.
bool AppendLogLine(const std::string& path, const std::string& text);

// At exit: appends the log to the backup file beside it (replacing the backup whole), unless the last run
// completed or the backup is switched off. Failures show their boxes.
void BackupLog(const std::string& start_directory, bool run_completed, bool backup_on);

} // namespace vxfarsend
