#include "updater/shell/parameter_file.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace vxfarsend {

namespace {

constexpr int kLineLimit = 127;

// One line as a 128-byte line buffer takes it: up to the line end or 127 bytes.
bool ReadChunk(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < kLineLimit && (c = std::fgetc(file)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

} // namespace

std::optional<ParameterFlags> ReadParameterFile(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    ParameterFlags flags;
    std::string line;
    while (ReadChunk(file.get(), line)) {
        // Binary bytes, zero bytes among them, are ordinary bytes that hold no letter.
        if (line.find('L') != std::string::npos)
            flags.DeleteLogOnSuccess = false;
        else if (line.find('D') != std::string::npos)
            flags.DefaultSettingRequested = true;
        else
            break;
    }
    return flags;
}

} // namespace vxfarsend
