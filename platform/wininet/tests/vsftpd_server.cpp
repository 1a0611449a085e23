/*
 * Starts a vsftpd process for tests on a free loopback port, with anonymous login and uploads into
 * a folder of a scratch directory. The constructor sets up the directories with their modes and
 * owner, writes the configuration file and starts the program. It then waits up to 10 s for the
 * port to accept connections, and each failed step throws.
 */
#include "platform/wininet/tests/vsftpd_server.h"

#include <chrono>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace vx::wininet::testing {

namespace {

const char* const kProgram = "/usr/sbin/vsftpd";

// The anonymous session runs as this account; uploads must be writable by it.
const char* const kAnonymousAccount = "ftp";

std::string Configuration(const std::filesystem::path& scratch, int port) {
    return "listen=YES\n"
           "listen_ipv6=NO\n"
           "listen_address=127.0.0.1\n"
           "listen_port=" +
           std::to_string(port) +
           "\n"
           "background=NO\n"
           "anonymous_enable=YES\n"
           "no_anon_password=YES\n"
           "ftp_username=" +
           std::string(kAnonymousAccount) +
           "\n"
           "anon_root=" +
           (scratch / "root").string() +
           "\n"
           "write_enable=YES\n"
           "anon_upload_enable=YES\n"
           "anon_umask=022\n"
           "local_enable=NO\n"
           "secure_chroot_dir=" +
           (scratch / "empty").string() +
           "\n"
           "seccomp_sandbox=NO\n"
           "isolate=NO\n"
           "isolate_network=NO\n"
           "connect_from_port_20=NO\n"
           "xferlog_enable=NO\n"
           "dirmessage_enable=NO\n"
           "max_clients=8\n";
}

} // namespace

VsftpdServer::VsftpdServer() {
    const passwd* account = ::getpwnam(kAnonymousAccount);
    // getpwnam gives null when the account does not exist, and without it the upload folder cannot
    // be handed over.
    if (account == nullptr)
        throw std::runtime_error("no account 'ftp' for vsftpd's anonymous sessions");
    namespace fs = std::filesystem;
    // vsftpd refuses a writable anonymous root; the upload folder inside it belongs to the anonymous account.
    fs::create_directories(UploadDir());
    fs::create_directories(scratch_ / "empty");
    fs::permissions(scratch_.Path(), fs::perms(0755));
    // The anonymous root and the empty directory are made read-only (0555). Only the upload folder
    // inside the root is writable, and only by the anonymous account.
    fs::permissions(scratch_ / "root", fs::perms(0555));
    fs::permissions(scratch_ / "empty", fs::perms(0555));
    // Changing the owner needs enough privilege, and failing to do so throws instead of starting a
    // server that cannot store uploads.
    if (::chown(UploadDir().c_str(), account->pw_uid, account->pw_gid) != 0)
        throw std::runtime_error("cannot give the upload folder to the account 'ftp'");
    // The port is chosen before the configuration is written, since vsftpd reads it from there.
    port_ = vxtest::FreeTcpPort();
    const fs::path config = scratch_ / "vsftpd.conf";
    vxtest::WriteFile(config, Configuration(scratch_.Path(), port_));
    process_ = std::make_unique<vxtest::ChildProcess>(std::vector<std::string>{kProgram, config.string()});
    if (!vxtest::WaitForTcpPort(port_, std::chrono::seconds(10)))
        throw std::runtime_error("vsftpd does not listen on port " + std::to_string(port_));
}

} // namespace vx::wininet::testing
