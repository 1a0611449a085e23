#pragma once

#include "updater/worker/run_log.h"
#include "updater/worker/run_services.h"

#include <memory>
#include <string>

namespace vxfarsend {

// The worker's own records in the settings file: the five recent device addresses, whether the
// last run completed (SWITCH/UPDATECOMP) and whether the default setting is still owed
// (DEFSET/VER1XX). Each routine first makes the file writable, creating it empty when it is
// missing; when that fails it shows the access box and does nothing else (the readers then
// answer true).
class SettingsRecords {
public:
    SettingsRecords(std::string iniPath, std::shared_ptr<RunServices> services, std::shared_ptr<RunLog> log);

    void RememberDeviceAddress(const std::string& address);
    void WriteUpdateComplete(const std::string& value);
    bool ReadUpdateComplete();
    void WriteDefaultSetPending(const std::string& value);
    bool ReadDefaultSetPending();

private:
    bool AccessCheck();
    void Write(const std::string& section, const std::string& key, const std::string& value);

    std::string iniPath_;
    std::shared_ptr<RunServices> services_;
    std::shared_ptr<RunLog> log_;
};

} // namespace vxfarsend
