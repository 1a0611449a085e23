/*
 * Keeps the worker's records in the INI settings file. Each public routine first runs AccessCheck,
 * which makes sure the file exists, creating an empty one when needed, and clears its attributes.
 * When that check fails, the access box is shown and the routine stops there. Writes go through
 * Write, which logs a failing INI write instead of letting it escape. RememberDeviceAddress reads
 * all five STARTUP/IPn keys, reorders them with the newest first and writes all five back.
 */
#include "updater/worker/settings_records.h"

#include "platform/posix/owned_fd.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/sysutils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>

namespace vxfarsend {

namespace {

// Read in place of any missing IPn key, so a new, empty file yields this address in all five
// slots.
constexpr const char* kDefaultDeviceAddress = "192.168.20.2";
constexpr int kRecentAddresses = 5;

// Keys are one-based: index 0 gives "IP1" and index 4 gives "IP5".
std::string AddressKey(int i) {
    return "IP" + std::to_string(i + 1);
}

// An empty file where none is; true when the file is there afterwards.
bool CreateWhenMissing(const std::string& path) {
    // O_EXCL makes creation fail with EEXIST when the file appeared in the meantime; that case
    // still counts as present.
    vx::posix::OwnedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file)
        return errno == EEXIST;
    // The outcome of closing decides the answer, so a failing close leads AccessCheck to show the
    // access box.
    return file.Close();
}

} // namespace

SettingsRecords::SettingsRecords(std::string iniPath, std::shared_ptr<RunServices> services,
                                 std::shared_ptr<RunLog> log)
    : iniPath_(std::move(iniPath)), services_(std::move(services)), log_(std::move(log)) {}

// A FileGetAttr result of -1 is taken as absent, and only then is the empty file created.
bool SettingsRecords::AccessCheck() {
    // A folder without a settings file is a first run, not a fault: the file starts empty and
    // every record reads its default.
    const bool present = vcl::FileGetAttr(iniPath_) != -1 || CreateWhenMissing(iniPath_);
    // Attributes set to 0 clear any read-only flag. A failure here shows the same box as a file
    // that could not be created.
    if (present && vcl::FileSetAttr(iniPath_, 0) == 0)
        return true;
    services_->MessageBox("There is no right of access to \"INI File\".", "Error", kBoxWarning);
    return false;
}

void SettingsRecords::Write(const std::string& section, const std::string& key, const std::string& value) {
    try {
        // A failure is logged with section, key, value and path. The caller is not told and goes
        // on.
        vcl::TIniFile(iniPath_).WriteString(section, key, value);
    } catch (const vcl::EIniFileException& error) {
        log_->Write("settings: " + section + "/" + key + " := " + value + " not stored in " + iniPath_ +
                    ": " + error.what());
    }
}

void SettingsRecords::RememberDeviceAddress(const std::string& address) {
    if (!AccessCheck())
        return;
    std::array<std::string, kRecentAddresses> recent;
    vcl::TIniFile ini(iniPath_);
    for (int i = 0; i < kRecentAddresses; ++i)
        recent[i] = ini.ReadString("STARTUP", AddressKey(i), kDefaultDeviceAddress);

    // Found: it moves to the front and those before it move down. New: the oldest drops out.
    auto found = std::find(recent.begin(), recent.end(), address);
    // Not found: the last slot stands in. Example: A B C D E with new X rotates E to the front (E
    // A B C D), then slot 0 becomes X, giving X A B C D, so E is dropped. Found C gives C A B D E.
    if (found == recent.end())
        found = recent.end() - 1;
    std::rotate(recent.begin(), found, found + 1);
    // Needed for a new address; for a found one it rewrites the same value.
    recent[0] = address;
    for (int i = 0; i < kRecentAddresses; ++i)
        Write("STARTUP", AddressKey(i), recent[i]);
}

void SettingsRecords::WriteUpdateComplete(const std::string& value) {
    if (AccessCheck())
        Write("SWITCH", "UPDATECOMP", value);
}

bool SettingsRecords::ReadUpdateComplete() {
    if (!AccessCheck())
        return true;
    // Only the exact text FALSE means incomplete. A missing key reads TRUE, and failed access also
    // answers true.
    return vcl::TIniFile(iniPath_).ReadString("SWITCH", "UPDATECOMP", "TRUE") != "FALSE";
}

void SettingsRecords::WriteDefaultSetPending(const std::string& value) {
    if (AccessCheck())
        Write("DEFSET", "VER1XX", value);
}

bool SettingsRecords::ReadDefaultSetPending() {
    if (!AccessCheck())
        return true;
    // Only the exact text TRUE means pending and a missing key reads FALSE. Failed access still
    // answers true here, unlike a missing key.
    return vcl::TIniFile(iniPath_).ReadString("DEFSET", "VER1XX", "FALSE") == "TRUE";
}

} // namespace vxfarsend
