#pragma once

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <QJsonObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vxtest {

// How to start the simulated device. Every field maps to one vxdevice option; `vxdevice --help`
// lists them all, with the fault names.
struct VxDeviceOptions {
    // Each entry is one `--fault` value, for example "refuse-g_lqlxj", "silent=r_inf",
    // "fail-stor=2", "refuse-connections=1".
    std::vector<std::string> faults;
    // The identity text from "VX" on (model, version from position 7, camera code at 34);
    // empty keeps the device's default "VX-T4: 310.12.3.A00001" with camera code "0100".
    std::string identity;
    // How long the device stays away after applying a firmware image. An updater run with
    // --time-scale 0 reconnects at once: give it 0 here.
    double restartSeconds = 0.2;
    // Start the image server as well (TCP on a port of its own choice, multicast to
    // 224.0.0.1:recvPort). Off by default: the FTP side is what most tests need.
    bool imageServer = false;
    int recvPort = 10002;
    // Anything else, passed unchanged (e.g. {"--pattern", "64x48", "--fps", "30"}).
    std::vector<std::string> extraArguments;
};

// A running vxdevice listening on 127.0.0.1 on ports it chose itself (no race for a free port).
// The constructor returns once the device listens, and throws std::runtime_error when it does not
// within 10 s. The destructor stops it. Open your own network namespace first
// (VX_REQUIRE_OWN_NETWORK_NAMESPACE) so that the device runs inside it.
//
// The state file (JSON, replaced atomically after every change, and written before the reply to
// the command that changed it goes out) holds:
//   "ftpPort", "imagePort" (0 when off)   the ports the device listens on
//   "identity"                            the identity text it reports now (from "VX" on)
//   "version"                             its firmware version, four dotted parts
//   "restarts"                            firmware restarts so far; "restarting": true while away
//   "selectedCategory"                    name of the category selected by the last "k_..." word, or ""
//   "connections": {"accepted", "refused", "open"}
//   "commands": [{"connection": n, "line": "EXCM g_lqlxj", "reply": 200}, ...]
//                                         every command line received, in order of its answer; "reply"
//                                         is the code sent, 0 when none was sent (silent, dropped) or
//                                         when the answer was broken on purpose (short-reply)
//   "stored": [{"name", "size", "sha256"}] files in UpdateBx waiting for "u_soft"
//   "categories": {"FPGA": [{"name", "headerName", "length", "code", "sha256"}], ...}
//                                         files applied by "u_soft", per category name (CPU, FPGA,
//                                         RESIZE, WEB0, WEB1, CURSOR, ICON, SDT, GAMMA, SCENE, LOGO,
//                                         SIP, FONT); sha256 is over the file's bytes without header;
//                                         CPU entries carry "version" instead of header fields
//   "rejected": [{"category", "name", "reason"}]  packages that "u_soft" refused
class VxDevice {
public:
    explicit VxDevice(const VxDeviceOptions& options = {});
    ~VxDevice();
    VxDevice(const VxDevice&) = delete;
    VxDevice& operator=(const VxDevice&) = delete;

    int FtpPort() const { return ftpPort_; }
    int ImagePort() const { return imagePort_; }
    std::filesystem::path StateFilePath() const { return scratch_ / "vxdevice-state.json"; }
    // The state file as it is now.
    QJsonObject State() const;
    // The command lines received so far, in order ("USER anonymous", "EXCM g_lqlxj", ...).
    std::vector<std::string> CommandLines() const;
    // Writes the sample update files (DIR/UPDATEFILES, all 13 categories; the firmware names
    // version "410.12.3.B41001" at offset 21). True on success.
    static bool MakeUpdateFiles(const std::filesystem::path& dir);
    // Waits until the state satisfies `ready` (polled every 10 ms); false after `timeoutMs`.
    template <typename Predicate> bool WaitForState(Predicate ready, int timeoutMs = 10000) const {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (ready(State()))
                return true;
            SleepMs(10);
        }
        return ready(State());
    }

private:
    static void SleepMs(int ms);

    ScratchDir scratch_;
    std::unique_ptr<ChildProcess> process_;
    int ftpPort_ = 0;
    int imagePort_ = 0;
};

} // namespace vxtest
