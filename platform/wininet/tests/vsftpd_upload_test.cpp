/*
 * Runs FTP uploads through the wininet layer against a real vsftpd, once in active and once in
 * passive data mode. SetUp sets the layer options before it logs in, because a connection takes
 * them when InternetConnectA starts. TearDown closes the connection before the internet handle and
 * then resets the options. The tests compare what lands in the server's upload folder with the
 * local bytes, and check that refused stores give FALSE.
 */
#include "platform/wininet/tests/vsftpd_server.h"
#include "platform/wininet/wininet.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace vx::wininet::testing {
namespace {

// Fills the string eight bytes at a time from a generator seeded with the size, so each size
// always yields the same content. The last copy takes only the bytes left: size 1 copies one byte
// of the first word, and size 0 skips the loop and returns an empty string.
std::string RandomBytes(std::size_t size) {
    std::mt19937_64 random(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, std::min(sizeof word, size - i));
    }
    return bytes;
}

// Logged in to a vsftpd of the test's own, in the mode of the parameter (true: passive).
class VsftpdUploadTest : public ::testing::TestWithParam<bool> {
protected:
    // The options go in before InternetConnectA reads them, and the 30 s socket time-out bounds
    // each blocking step of a failing test.
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        LayerOptions options;
        options.passive = GetParam();
        options.socketTimeout = std::chrono::seconds(30);
        SetLayerOptions(options);
        server_ = std::make_unique<VsftpdServer>();
        internet_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        connection_ = InternetConnectA(internet_, "127.0.0.1", static_cast<INTERNET_PORT>(server_->Port()),
                                       "anonymous", "wuzo", INTERNET_SERVICE_FTP, 0, 0);
        ASSERT_NE(connection_, nullptr) << "login to vsftpd failed";
    }

    void TearDown() override {
        if (connection_ != nullptr)
            InternetCloseHandle(connection_);
        if (internet_ != nullptr)
            InternetCloseHandle(internet_);
        // The options are process-wide, so resetting them keeps the next test from inheriting this
        // test's mode.
        SetLayerOptions({});
    }

    // Success is judged by the reply code alone, and the return value of FtpCommandA is not used.
    // Any code other than 250, or no stored reply, gives false.
    bool ChangeDirectory(const char* line) {
        FtpCommandA(connection_, FALSE, FTP_TRANSFER_TYPE_ASCII, line, 0, nullptr);
        char reply[1024];
        DWORD length = sizeof reply;
        DWORD code = 0;
        return InternetGetLastResponseInfoA(&code, reply, &length) && code == 250;
    }

    vxtest::ScratchDir local_;
    std::unique_ptr<VsftpdServer> server_;
    HINTERNET internet_ = nullptr;
    HINTERNET connection_ = nullptr;
};

// The sizes are an empty file, one byte, 1 MiB and 64 MiB. Each is written locally, stored under
// the same name and read back from the server's folder.
TEST_P(VsftpdUploadTest, FilesArriveByteIdentical) {
    ASSERT_TRUE(ChangeDirectory("CWD upload"));
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20, std::size_t{64} << 20}) {
        const std::string name = "file-" + std::to_string(size) + ".bin";
        const std::string content = RandomBytes(size);
        vxtest::WriteFile(local_ / name, content);
        ASSERT_TRUE(
            FtpPutFileA(connection_, (local_ / name).c_str(), name.c_str(), FTP_TRANSFER_TYPE_BINARY, 0))
            << name;
        // Reads the file straight from the scratch folder vsftpd writes into, so the check does
        // not depend on a download through the layer.
        const std::string stored = vxtest::ReadFile(server_->UploadDir() / name);
        EXPECT_EQ(stored.size(), size);
        EXPECT_TRUE(stored == content) << name << " differs";
    }
}

// The same local file is stored three times: refused in the root, accepted in upload, then refused
// as a replacement of the file just stored.
TEST_P(VsftpdUploadTest, FalseWhenTheServerDoesNotStoreTheFile) {
    vxtest::WriteFile(local_ / "refused.bin", "data");
    // The anonymous root itself is not writable.
    EXPECT_FALSE(FtpPutFileA(connection_, (local_ / "refused.bin").c_str(), "refused.bin",
                             FTP_TRANSFER_TYPE_BINARY, 0));
    ASSERT_TRUE(ChangeDirectory("CWD upload"));
    EXPECT_TRUE(FtpPutFileA(connection_, (local_ / "refused.bin").c_str(), "refused.bin",
                            FTP_TRANSFER_TYPE_BINARY, 0));
    // Anonymous users may not replace a file.
    EXPECT_FALSE(FtpPutFileA(connection_, (local_ / "refused.bin").c_str(), "refused.bin",
                             FTP_TRANSFER_TYPE_BINARY, 0));
}

// Turns the bool parameter into the suffixes active and passive for the test names.
INSTANTIATE_TEST_SUITE_P(Modes, VsftpdUploadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "passive" : "active";
                         });

} // namespace
} // namespace vx::wininet::testing
