#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vxtest {

// A fuzzer's input as a file named `name` in a scratch folder of the fuzzer's own, made once
// (`folderTemplate` ends in XXXXXX) and rewritten for every input, for readers that take a path.
class FuzzInputFile {
public:
    FuzzInputFile(std::string folderTemplate, const std::string& name) {
        if (!mkdtemp(folderTemplate.data()))
            __builtin_trap();
        folder_ = folderTemplate;
        path_ = folder_ + "/" + name;
    }

    const std::string& Write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace vxtest
