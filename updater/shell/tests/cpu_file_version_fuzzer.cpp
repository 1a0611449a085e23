// Feeds an arbitrary firmware file to the version reader and the update folder's title.
#include "tests/support/fuzz_input_file.h"
#include "updater/shell/cpu_file_version.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Each input is written to a file named T4CPU.cpu in a temporary folder that is reused for every
// input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vxtest::FuzzInputFile input("/tmp/cpu_file_version_fuzzer.XXXXXX", "T4CPU.cpu");
    const std::string& file = input.Write(data, size);
    const auto version = vxfarsend::ReadCpuFileVersion(file);
    // A version that is read must be 1 to 15 characters long with no dot and no NUL; anything else
    // traps so the fuzzer reports it.
    if (version && (version->empty() || version->size() > 15 ||
                    version->find_first_of(std::string(".\0", 2)) != std::string::npos))
        __builtin_trap();
    if (version)
        vxfarsend::ShownVersion(*version);
    // The folder title is read whether or not a version was found.
    vxfarsend::ReadUpdateFilesTitle(input.Folder());
    return 0;
}
