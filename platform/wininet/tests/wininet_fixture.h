#pragma once

#include "platform/wininet/tests/scripted_ftp_peer.h"
#include "platform/wininet/wininet.h"
#include "tests/support/netns.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx::wininet::testing {

inline const Step kGreeting{"220 ready\r\n", DataAction::None, true};

// A login the way the worker does it, then the given steps.
inline std::vector<Step> AfterLogin(std::vector<Step> rest) {
    std::vector<Step> script{kGreeting, {"331 password please\r\n"}, {"230 logged in\r\n"}};
    script.insert(script.end(), rest.begin(), rest.end());
    return script;
}

// Each test in a network namespace of its own, with one internet handle and the layer's defaults.
class WininetTest : public ::testing::Test {
protected:
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        SetLayerOptions({});
        internet_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        ASSERT_NE(internet_, nullptr);
    }

    void TearDown() override {
        if (internet_ != nullptr)
            InternetCloseHandle(internet_);
        SetLayerOptions({});
    }

    HINTERNET Connect(int port) const {
        return InternetConnectA(internet_, "127.0.0.1", static_cast<INTERNET_PORT>(port), "anonymous", "wuzo",
                                INTERNET_SERVICE_FTP, 0, 0);
    }

    static void SetTimeout(std::chrono::milliseconds timeout, bool passive = false) {
        LayerOptions options;
        options.socketTimeout = timeout;
        options.passive = passive;
        SetLayerOptions(options);
    }

    // The calling thread's last reply, read the way the worker reads it.
    static std::string LastReply() {
        char buffer[1024];
        DWORD length = sizeof buffer;
        DWORD error = 0;
        EXPECT_TRUE(InternetGetLastResponseInfoA(&error, buffer, &length));
        return std::string(buffer, length);
    }

    static BOOL Command(HINTERNET connection, const char* line) {
        HINTERNET command = nullptr;
        return FtpCommandA(connection, FALSE, FTP_TRANSFER_TYPE_ASCII, line, 0, &command);
    }

    HINTERNET internet_ = nullptr;
};

} // namespace vx::wininet::testing
