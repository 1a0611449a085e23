// Feeds an arbitrary firmware file to the version reader and the update folder's title.
#include "updater/shell/cpu_file_version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string ScratchFolder() {
    char path[] = "/tmp/cpu_file_version_fuzzer.XXXXXX";
    if (!mkdtemp(path))
        __builtin_trap();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = ScratchFolder();
    const std::string file = folder + "/T4CPU.cpu";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto version = vxfarsend::ReadCpuFileVersion(file);
    if (version && (version->empty() || version->size() > 15 ||
                    version->find_first_of(std::string(".\0", 2)) != std::string::npos))
        __builtin_trap();
    if (version)
        vxfarsend::ShownVersion(*version);
    vxfarsend::ReadUpdateFilesTitle(folder);
    return 0;
}
