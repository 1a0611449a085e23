#pragma once

#include "platform/firewall/command.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>

namespace fwtest {

// Gives the test its own network namespace and its own copies of /etc/ufw and /etc/default/ufw
// (ufw keeps its rules, its default policies and whether it is enabled there), so that nothing
// the test does to ufw is seen outside it. Call first
// thing in a test: a process with other threads cannot take a mount namespace of its own. Returns
// an empty string on success, otherwise why it could not.
inline std::string EnterOwnUfw(const vxtest::ScratchDir& scratch) {
    if (!firewall::HaveProgram("ufw") || !std::filesystem::exists("/etc/ufw/ufw.conf") ||
        !std::filesystem::exists("/etc/default/ufw"))
        return "ufw is not installed";
    if (std::string error = vxtest::EnterOwnNetworkNamespace(); !error.empty())
        return error;
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    for (const char* original : {"/etc/ufw", "/etc/default/ufw"}) {
        const std::filesystem::path copy = scratch / std::filesystem::path(original).relative_path();
        std::error_code error;
        std::filesystem::create_directories(copy.parent_path(), error);
        std::filesystem::copy(original, copy, std::filesystem::copy_options::recursive, error);
        if (error)
            return std::string("copying ") + original + ": " + error.message();
        if (::mount(copy.c_str(), original, nullptr, MS_BIND, nullptr) != 0)
            return std::string("mount --bind over ") + original + ": " + std::strerror(errno);
    }
    return {};
}

} // namespace fwtest

#define FW_REQUIRE_OWN_UFW(scratch)                                                                          \
    do {                                                                                                     \
        const std::string fw_ufw_error = ::fwtest::EnterOwnUfw(scratch);                                     \
        if (!fw_ufw_error.empty()) {                                                                         \
            if (::vxtest::RunningInCi())                                                                     \
                FAIL() << "no ufw of our own: " << fw_ufw_error;                                             \
            else                                                                                             \
                GTEST_SKIP() << "no ufw of our own: " << fw_ufw_error;                                       \
        }                                                                                                    \
    } while (0)
