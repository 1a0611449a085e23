#pragma once

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vx::wininet::testing {

// vsftpd on 127.0.0.1 at a free port, started in the caller's network namespace with a configuration of its
// own in a scratch folder: anonymous login without a password check, uploads allowed into UploadDir(),
// which is the remote current directory "upload" under the anonymous root.
class VsftpdServer {
public:
    // Throws when vsftpd cannot be started or does not listen.
    VsftpdServer();

    int Port() const { return port_; }
    std::filesystem::path UploadDir() const { return scratch_ / "root" / "upload"; }

private:
    vxtest::ScratchDir scratch_;
    int port_ = 0;
    std::unique_ptr<vxtest::ChildProcess> process_;
};

} // namespace vx::wininet::testing
