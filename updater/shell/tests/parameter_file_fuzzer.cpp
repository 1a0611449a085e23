// Feeds an arbitrary parameter file to its reader.
#include "tests/support/fuzz_input_file.h"
#include "updater/shell/parameter_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one scratch file named VXFarsend.prm is made once per process and rewritten for
    // every input.
    static const vxtest::FuzzInputFile input("/tmp/parameter_file_fuzzer.XXXXXX", "VXFarsend.prm");
    const std::string& path = input.Write(data, size);
    // Any input whose reader result tests false stops the process, so the fuzzer records it as a
    // crash just as it records memory errors.
    if (!vxfarsend::ReadParameterFile(path))
        __builtin_trap();
    return 0;
}
