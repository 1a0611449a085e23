// Feeds arbitrary bytes to what the device reads from its clients: stored packages, firmware
// images and identity texts.
#include "sim/identity.h"
#include "sim/upload_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray name = bytes.left(20);
    const uint32_t code = size > 0 ? data[0] % 24 : 0;
    vxsim::CheckPackage(bytes, name, code);
    const QByteArray version = vxsim::FirmwareVersion(bytes);
    const QByteArray identity =
        vxsim::WithVersion(bytes.left(60), version.isEmpty() ? QByteArray("1") : version);
    vxsim::IdentityVersion(identity);
    vxsim::WithCameraCode(bytes.left(40), "0200");
    return 0;
}
