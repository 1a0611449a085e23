// t4host as a user runs it: register the built library, then show a page whose object tag points
// the control at the simulated device's image server; the snapshot is the served frame.

#include "host/tests/page_server.h"
#include "platform/win32/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"
#include "viewer/display/tests/jpeg_files.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// libT4.so in the lib folder beside t4host's own folder: ".../bin/t4host" gives
// ".../lib/libT4.so".
std::string Library() {
    return (std::filesystem::path(vxtest::BuiltProgram("t4host")).parent_path() / "../lib/libT4.so")
        .lexically_normal()
        .string();
}

// Turns the decoded RGB bytes into an RGB32 image so it can be compared with a snapshot pixel for
// pixel.
QImage Reference(const std::vector<std::uint8_t>& jpeg) {
    const auto decoded = viewer::testing::DecodeReference(jpeg);
    QImage image(static_cast<int>(decoded.width), static_cast<int>(decoded.height), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Three bytes per pixel, row after row: in a 64-pixel-wide frame, pixel (1, 1) starts
            // at byte (1 * 64 + 1) * 3 = 195.
            const std::uint8_t* pixel = decoded.pixels.data() + (y * image.width() + x) * 3;
            image.setPixelColor(x, y, QColor(pixel[0], pixel[1], pixel[2]));
        }
    return image;
}

// For example, port 40000 is written as 40000 - 65536 = -25536.
std::string Page(int port) {
    // A port above 32767 is written as the short with the same 16 bits, as ServerPort holds it.
    return "<html><body><h1>VX-T4</h1>\n"
           "<OBJECT ID=\"T4\" CLASSID=\"CLSID:8B0BF413-D973-4498-87AD-C5B2E44D7095\" WIDTH=64 HEIGHT=48>\n"
           "<PARAM NAME=\"ServerAddress\" VALUE=\"127.0.0.1\">\n"
           "<PARAM NAME=\"ServerPort\" VALUE=\"" +
           std::to_string(static_cast<std::int16_t>(port)) +
           "\">\n"
           "</OBJECT></body></html>\n";
}

TEST(T4HostAgainstDevice, RegistersThenShowsTheServedFrameFromAFileAndOverHttp) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::ScratchDir scratch;
    const std::string registry = (scratch / "registry.reg").string();
    ::setenv("VX_REGISTRY", registry.c_str(), 1);
    const auto jpeg = viewer::testing::ReadJpeg("colour_64x48.jpg");
    std::filesystem::create_directory(scratch / "frames");
    vxtest::WriteFile(scratch / "frames/frame.jpg",
                      std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));

    vxtest::VxDeviceOptions options;
    options.imageServer = true;
    // The device serves the single JPEG from the frames folder over TCP at 30 frames a second.
    options.extraArguments = {"--transport", "tcp", "--jpeg-dir", (scratch / "frames").string(),
                              "--fps",       "30"};
    vxtest::VxDevice device(options);

    const std::string t4host = vxtest::BuiltProgram("t4host");
    ASSERT_EQ(vxtest::RunAndWait({t4host, "--register", Library()}), 0);
    // Registering must have added the ProgID key to this registry file.
    ASSERT_TRUE(win32::Registry::Load(registry)->KeyExists("HKCR\\T4.ImageView"));

    vxtest::WriteFile(scratch / "page.html", Page(device.ImagePort()));
    // The same page is offered as a file and over HTTP, and both runs below must show the same
    // frame.
    hosttest::PageServer server(Page(device.ImagePort()));
    for (const char* proxy :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(proxy); // the page is fetched from loopback directly
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port());
    for (const std::string& page : {(scratch / "page.html").string(), address + "/page.html"}) {
        SCOPED_TRACE(page);
        const std::string snapshot = (scratch / "shot.png").string();
        // Removed first, so a snapshot left by the file run cannot pass the HTTP run.
        std::filesystem::remove(snapshot);
        ASSERT_EQ(vxtest::RunAndWait({t4host, page, "--snapshot", snapshot, "--after", "3"}), 0);
        QImage shown(QString::fromStdString(snapshot));
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), Reference(jpeg))
            << "the window shows the frame unscaled, without state text";
    }
    // An HTTP 404 makes t4host give up with exit code 1.
    EXPECT_EQ(vxtest::RunAndWait({t4host, address + "/missing.html"}), 1);

    ASSERT_EQ(vxtest::RunAndWait({t4host, "--unregister", Library()}), 0);
    const auto after = win32::Registry::Load(registry);
    // Unregistering removes the ProgID key but leaves HKCR\CLSID itself in place.
    EXPECT_TRUE(after->KeyExists("HKCR\\CLSID"));
    EXPECT_FALSE(after->KeyExists("HKCR\\T4.ImageView"));
    ::unsetenv("VX_REGISTRY");
}

// A registry of its own with the built library registered, for the tests below.
class RegisteredControl {
public:
    // The scratch member is built before this body runs, so its path is valid here; the destructor
    // body clears the variable before scratch goes away.
    RegisteredControl() {
        ::setenv("VX_REGISTRY", (scratch / "registry.reg").c_str(), 1);
        EXPECT_EQ(vxtest::RunAndWait({vxtest::BuiltProgram("t4host"), "--register", Library()}), 0);
    }
    ~RegisteredControl() { ::unsetenv("VX_REGISTRY"); }

    vxtest::ScratchDir scratch;
};

// "ServerPort=-25536" for port 40000, the same 16-bit form as in Page.
std::string PortParam(const char* name, int port) {
    return std::string(name) + "=" + std::to_string(static_cast<std::int16_t>(port));
}

TEST(T4HostAgainstDevice, TwoWindowsOnOnePcBothShowTheMulticastStream) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    RegisteredControl registered;
    const auto jpeg = viewer::testing::ReadJpeg("colour_64x48.jpg");
    std::filesystem::create_directory(registered.scratch / "frames");
    vxtest::WriteFile(registered.scratch / "frames/frame.jpg",
                      std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    vxtest::VxDeviceOptions options;
    options.imageServer = true;
    options.extraArguments = {"--transport", "udp", "--jpeg-dir", (registered.scratch / "frames").string(),
                              "--fps",       "30"};
    vxtest::VxDevice device(options);

    std::vector<std::unique_ptr<vxtest::ChildProcess>> hosts;
    // Both hosts are started before either is waited on, so they take the UDP stream at the same
    // time.
    for (const char* shot : {"first.png", "second.png"})
        hosts.push_back(std::make_unique<vxtest::ChildProcess>(std::vector<std::string>{
            vxtest::BuiltProgram("t4host"), "--param", PortParam("ServerPort", device.ImagePort()), "--size",
            "64x48", "--snapshot", (registered.scratch / shot).string(), "--after", "3"}));
    for (const char* shot : {"first.png", "second.png"}) {
        SCOPED_TRACE(shot);
        // Waits for the hosts in the order they started, up to 30 s each; erasing drops each one
        // once it has been waited on.
        EXPECT_EQ(hosts.front()->Wait(std::chrono::seconds(30)), 0);
        hosts.erase(hosts.begin());
        const QImage shown(QString::fromStdString((registered.scratch / shot).string()));
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), Reference(jpeg));
    }
}

TEST(T4HostAgainstDevice, ClosesAtOnceWhileItsConnectHangs) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    RegisteredControl registered;
    vxtest::HungListener hung;
    vxtest::ChildProcess host({vxtest::BuiltProgram("t4host"), "--param",
                               PortParam("ServerPort", hung.Port()), "--snapshot",
                               (registered.scratch / "shot.png").string(), "--after", "1"});
    // The connect alone would keep the window from closing for its 21 s time-out.
    EXPECT_EQ(host.Wait(std::chrono::seconds(10)), 0);
}

// Exit code 64 comes from bad command lines (no arguments, a size with no height, a parameter with
// no name, register together with unregister). Exit code 1 comes from a missing library, a missing
// page, a page without a clsid object, or an unregistered control.
TEST(T4HostCommandLine, RefusesWhatItCannotShow) {
    vxtest::ScratchDir scratch;
    ::setenv("VX_REGISTRY", (scratch / "registry.reg").c_str(), 1);
    const std::string t4host = vxtest::BuiltProgram("t4host");
    vxtest::WriteFile(scratch / "empty.html", "<html><body><object classid='java:x'></object></body></html>");
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{}, 64},
        {{"--size", "64"}, 64},
        {{"--param", "=1"}, 64},
        {{"--register", "a.so", "--unregister", "a.so"}, 64},
        {{"--register", (scratch / "missing.so").string()}, 1},
        {{(scratch / "missing.html").string()}, 1},
        {{(scratch / "empty.html").string()}, 1},
        // Nothing registered: the window says so, and the snapshot of it is taken all the same.
        {{"--param", "DrawArea=0.5", "--snapshot", (scratch / "unregistered.png").string(), "--after", "0"},
         1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{t4host};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(vxtest::RunAndWait(argv), c.exitCode) << ::testing::PrintToString(c.arguments);
    }
    ::unsetenv("VX_REGISTRY");
}

} // namespace
