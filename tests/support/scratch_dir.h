#pragma once

#include <filesystem>

namespace vxtest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

// Makes the current folder `folder` for the lifetime of the object.
class ChangeCurrentDir {
public:
    explicit ChangeCurrentDir(const std::filesystem::path& folder);
    ~ChangeCurrentDir();
    ChangeCurrentDir(const ChangeCurrentDir&) = delete;
    ChangeCurrentDir& operator=(const ChangeCurrentDir&) = delete;

private:
    std::filesystem::path previous_;
};

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);

} // namespace vxtest
