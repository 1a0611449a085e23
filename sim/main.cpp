#include "sim/device_options.h"
#include "sim/ftp_server.h"
#include "sim/image/image_server.h"
#include "sim/simulated_device.h"
#include "sim/termination.h"
#include "sim/update_files_maker.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <cstdio>
#include <memory>

namespace {

// Runs the device until a termination signal; its objects are gone when this returns.
int RunDevice(const vxsim::DeviceOptions& options) {
    // The device talks only to its peers directly; no proxy is ever looked up or used.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    vxsim::SimulatedDevice device(options.identity, options.faults, options.stateFile);
    vxsim::FtpServer ftp(options, device);
    QString error;
    if (!ftp.Listen(&error)) {
        std::fprintf(stderr, "vxdevice: cannot listen for FTP on port %d: %s\n", options.ftpPort,
                     qPrintable(error));
        return 1;
    }
    std::unique_ptr<vxsim::ImageServer> images;
    if (options.imagePort) {
        auto source = options.jpegDir.isEmpty() ? vxsim::MakePatternSource(options.pattern)
                                                : vxsim::MakeJpegFolderSource(options.jpegDir, &error);
        if (!source) {
            std::fprintf(stderr, "vxdevice: %s\n", qPrintable(error));
            return 1;
        }
        images = std::make_unique<vxsim::ImageServer>(options, std::move(source));
        if (!images->Start(&error)) {
            std::fprintf(stderr, "vxdevice: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The ports reach the state file last: a reader that finds them finds the device listening.
    device.SetPorts(ftp.Port(), images ? images->Port() : 0);
    std::printf("vxdevice: FTP on %s:%d, images on %d\n", qPrintable(options.listenAddress.toString()),
                ftp.Port(), images ? images->Port() : 0);
    std::fflush(stdout);
    vxsim::QuitEventLoopOnTermination();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    const auto options = vxsim::ParseCommandLine(app.arguments(), &exitCode);
    if (!options)
        return exitCode;
    if (!options->makeUpdateFilesDir.isEmpty()) {
        QString error;
        if (!vxsim::MakeUpdateFiles(options->makeUpdateFilesDir, &error)) {
            std::fprintf(stderr, "vxdevice: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    exitCode = RunDevice(*options);
    // Sockets handed to deleteLater while the device ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
