#include "platform/win32/file_replace.h"

#include "platform/posix/owned_fd.h"
#include "platform/posix/write_all.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

// A name beside the file that no other writer, in this process or another, uses at the same time.
std::string NewFileName(const std::filesystem::path& file) {
    static std::atomic<unsigned> count{0};
    return file.string() + ".new-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

// The rename itself reaches the disk only with the folder.
void SyncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const vx::posix::OwnedFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        fsync(fd.Get());
}

} // namespace

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    const std::string temporary = NewFileName(file);
    vx::posix::OwnedFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        return false;
    struct stat old {};
    const bool kept = stat(file.c_str(), &old) != 0 || fchmod(fd.Get(), old.st_mode & 07777) == 0;
    const bool written = kept && vx::posix::WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0;
    if (fd.Close() && written && rename(temporary.c_str(), file.c_str()) == 0) {
        SyncFolder(file);
        return true;
    }
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

} // namespace win32
