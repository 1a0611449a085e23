/*
 * Reads a firmware version from the header of the first .cpu file in the update folder and turns
 * it into the update window's title suffix. ReadCpuFileVersion extracts the version characters,
 * ShownVersion puts a dot between each character, and the raw characters are returned beside the
 * suffix.
 */
#include "updater/shell/cpu_file_version.h"

#include "platform/vcl/sysutils.h"

#include <cstdio>
#include <memory>

namespace vxfarsend {

namespace {
constexpr std::size_t kVersionOffset = 21;
constexpr std::size_t kVersionBytes = 15;
} // namespace

std::optional<std::string> ReadCpuFileVersion(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    // Only the first 35 bytes are read, so the fifteenth version byte is never there.
    char header[35] = {};
    const std::size_t read = std::fread(header, 1, sizeof header, file.get());
    std::string version;
    // The loop stops at the first of these: the end of the bytes actually read, a dot or zero
    // byte, or 15 characters. A file of 21 bytes or fewer yields an empty version, and so nothing.
    for (std::size_t i = kVersionOffset; i < read && version.size() < kVersionBytes; ++i) {
        if (header[i] == '.' || header[i] == '\0')
            break;
        version.push_back(header[i]);
    }
    if (version.empty())
        return std::nullopt;
    return version;
}

std::string ShownVersion(const std::string& version) {
    std::string shown;
    for (char c : version) {
        if (!shown.empty())
            shown.push_back('.');
        shown.push_back(c);
    }
    return shown;
}

UpdateFilesTitle ReadUpdateFilesTitle(const std::string& update_folder) {
    vcl::TSearchRec found;
    const bool any = vcl::FindFirst(update_folder + "/*.cpu", vcl::faAnyFile, found) == 0;
    vcl::FindClose(found);
    const auto version = any ? ReadCpuFileVersion(update_folder + "/" + found.Name) : std::nullopt;
    if (!version)
        return {" [Update VX-Files]", "None"};
    const std::string shown = ShownVersion(*version);
    std::string suffix = " [Update to ver" + shown;
    if (shown.find("2.0.0") != std::string::npos && shown.find("2.0.0.") == std::string::npos &&
        vcl::FileExists(update_folder + "/MCS14.cst"))
        suffix += " SP1";
    suffix += "]";
    return {suffix, *version};
}

} // namespace vxfarsend
