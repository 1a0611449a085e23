#pragma once

#include "platform/posix/owned_fd.h"
#include "updater/worker/upload_header.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vxfarsend {

// Packaging update files into staged files. Paths are absolute: the run never moves the process's
// current folder, so nothing depends on where a failed step left it.

// An update file opened for packaging. Its package (the header, then the file's bytes unchanged)
// goes to a staged file through a buffer of fixed size, so memory does not grow with the file.
class PackageSource {
public:
    // Why a file cannot be packaged.
    enum class Refusal { None, Unreadable, Empty, TooLarge };

    // Opens the update file; Refused() says why it cannot be packaged.
    PackageSource(const std::string& path, std::string_view headerName, std::uint32_t typeCode);
    PackageSource(const PackageSource&) = delete;
    PackageSource& operator=(const PackageSource&) = delete;

    Refusal Refused() const { return refused_; }

    // Creates or truncates the file and writes the whole package into it; false when it cannot be
    // created or written whole. May be called again for another file.
    bool WriteTo(const std::string& path) const;

private:
    vx::posix::OwnedFd fd_;
    std::uint64_t size_ = 0;
    UploadHeader header_{};
    Refusal refused_ = Refusal::None;
};

// The staging folder inside the update folder, created when missing; false when it cannot be.
bool EnsureStagingFolder(const std::string& folder);

} // namespace vxfarsend
