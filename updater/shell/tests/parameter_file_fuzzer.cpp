// Feeds an arbitrary parameter file to its reader.
#include "platform/posix/owned_fd.h"
#include "updater/shell/parameter_file.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

std::string ScratchFile() {
    char path[] = "/tmp/parameter_file_fuzzer.XXXXXX";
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
    if (!vxfarsend::ReadParameterFile(path))
        __builtin_trap();
    return 0;
}
