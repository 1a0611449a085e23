// Feeds arbitrary replies to what the worker reads from the device: reply codes, the identity
// answer with its camera-head code and build token, and the firmware version inside it.
#include "updater/worker/device_reply.h"
#include "updater/worker/device_version.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vxfarsend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    ReplyHasCode(reply, "200");
    IdentityAccepted(reply);
    const std::string identity = IdentityText(reply);
    if (identity.size() > 31 || (!identity.empty() && identity.rfind("VX", 0) != 0))
        __builtin_trap();
    if (CameraHeadCode(reply).size() > 4 || InstalledBuildToken(identity).size() > 6)
        __builtin_trap();
    const DeviceVersion version = ParseDeviceVersion(identity);
    // Two versions are always ordered one way or the other.
    const std::string_view half = reply.substr(0, size / 2);
    if (!VersionAtLeast(version.Part1(), half) && !VersionAtLeast(half, version.Part1()))
        __builtin_trap();
    return 0;
}
