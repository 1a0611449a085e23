// Feeds an arbitrary settings file to the reader and to a write: a written key must read back,
// and a key the write did not touch must keep its value.
#include "platform/vcl/ini_file.h"
#include "tests/support/fuzz_input_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory: every write waits for the disk before its rename, which makes a disk file slow.
    static const vxtest::FuzzInputFile input("/dev/shm/ini_file_fuzzer.XXXXXX", "VXFarsend.ini");
    const std::string& path = input.Write(data, size);
    vcl::TIniFile ini(path);
    const std::string user = ini.ReadString("SETTING", "USER", "none");
    ini.ReadString("STARTUP", "IP1", "192.168.20.2");
    ini.WriteString("STARTUP", "IP1", "10.0.0.9");
    if (ini.ReadString("STARTUP", "IP1", "") != "10.0.0.9" ||
        ini.ReadString("SETTING", "USER", "none") != user)
        __builtin_trap();
    return 0;
}
