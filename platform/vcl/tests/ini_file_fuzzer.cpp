// Feeds an arbitrary settings file to the reader and to a write: a written key must read back,
// and a key the write did not touch must keep its value.
#include "platform/posix/owned_fd.h"
#include "platform/vcl/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// In memory: every write waits for the disk before its rename, which makes a disk file slow.
std::string ScratchFile() {
    char path[] = "/dev/shm/ini_file_fuzzer.XXXXXX";
    // Only the name is kept: the file is written and read by path.
    if (!vx::posix::OwnedFd(mkstemp(path)))
        __builtin_trap();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    vcl::TIniFile ini(path);
    const std::string user = ini.ReadString("SETTING", "USER", "none");
    ini.ReadString("STARTUP", "IP1", "192.168.20.2");
    ini.WriteString("STARTUP", "IP1", "10.0.0.9");
    if (ini.ReadString("STARTUP", "IP1", "") != "10.0.0.9" ||
        ini.ReadString("SETTING", "USER", "none") != user)
        __builtin_trap();
    return 0;
}
