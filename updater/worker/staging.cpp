#include "updater/worker/staging.h"

#include "platform/posix/write_all.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vxfarsend {

namespace {

// Large enough that the system calls cost little next to the copying; small next to a firmware.
constexpr std::size_t kCopyBuffer = 256 * 1024;

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    return vx::posix::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(bytes), count));
}

} // namespace

PackageSource::PackageSource(const std::string& path, std::string_view headerName, std::uint32_t typeCode)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (!fd_ || ::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        refused_ = Refusal::Unreadable;
        return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    // The device never gets a header without data.
    if (size_ == 0)
        refused_ = Refusal::Empty;
    else if (size_ > std::numeric_limits<std::uint32_t>::max())
        refused_ = Refusal::TooLarge;
    else
        header_ = BuildUploadHeader(headerName, static_cast<std::uint32_t>(size_), typeCode);
}

bool PackageSource::WriteTo(const std::string& path) const {
    if (refused_ != Refusal::None)
        return false;
    vx::posix::OwnedFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out)
        return false;
    bool ok = WriteAll(out.Get(), header_.data(), header_.size());
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBuffer, size_)));
    // Read by offset: a second package of the same file starts from its first byte again.
    std::uint64_t done = 0;
    while (ok && done < size_) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - done));
        const ssize_t n = ::pread(fd_.Get(), buffer.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A file that changed size since it was opened still gives exactly the length in its
        // header, or no package.
        ok = n > 0 && WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(n));
        done += n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }
    return out.Close() && ok;
}

bool EnsureStagingFolder(const std::string& folder) {
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace vxfarsend
