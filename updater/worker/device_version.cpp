/*
 * Extracts the firmware version from a device identity text and compares versions byte by byte;
 * ParseDeviceVersion's Part1 is what callers pass to VersionAtLeast.
 */
#include "updater/worker/device_version.h"

#include <algorithm>

using namespace vxfarsend;

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

DeviceVersion ParseDeviceVersion(std::string_view identity) {
    DeviceVersion version;
    std::size_t part = 0;
    for (std::size_t i = kVersionOffset; i < identity.size(); ++i) {
        const char c = identity[i];
        if (c == '.') {
            ++part;
            continue;
        }
        if (part < version.parts.size())
            version.parts[part] += c;
        // The fourth part ends at its last letter or digit.
        if (part == 3 && (i + 1 >= identity.size() || !IsLetterOrDigit(identity[i + 1])))
            break;
    }
    return version;
}

bool VersionAtLeast(std::string_view a, std::string_view b) {
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        // Equal texts return true; "4100" against "410" is true because at index 3 '0' beats the
        // NUL padding.
        const auto ca = static_cast<signed char>(i < a.size() ? a[i] : '\0');
        const auto cb = static_cast<signed char>(i < b.size() ? b[i] : '\0');
        if (cb < ca)
            return true;
        if (ca < cb)
            return false;
    }
    return true;
}

bool SelectedVersionAtLeast(bool flag, std::string_view a, std::string_view b, std::string_view reference) {
    return VersionAtLeast(flag ? a : b, reference);
}
