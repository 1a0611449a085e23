// Feeds arbitrary bytes to the device's FTP control connection: a client on loopback sends them and
// ends its side; the session must answer what it understands and close without crashing or hanging.
#include "platform/posix/owned_fd.h"
#include "sim/fault_table.h"
#include "sim/ftp_session.h"
#include "sim/simulated_device.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Loopback {
    Loopback() {
        if (!server.listen(QHostAddress::LocalHost))
            __builtin_trap();
    }
    int argc = 1;
    char name[16] = "fuzzer";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTcpServer server;
};

// A connected client socket, with the server's end of it.
vx::posix::OwnedFd Connect(QTcpServer& server, QTcpSocket*& accepted) {
    vx::posix::OwnedFd fd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!fd || connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        __builtin_trap();
    if (!server.waitForNewConnection(5000))
        __builtin_trap();
    accepted = server.nextPendingConnection();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loopback loopback;
    QString error;
    const auto faults = vxsim::FaultTable::Parse({}, &error);
    vxsim::SimulatedDevice device("VX-T4: 310.12.3.A00001          0100", *faults, QString());
    QTcpSocket* accepted = nullptr;
    const vx::posix::OwnedFd client = Connect(loopback.server, accepted);
    bool closed = false;
    auto session = std::make_unique<vxsim::FtpSession>(
        1, accepted, device, *faults,
        vxsim::FtpSession::Hooks{[&](vxsim::FtpSession*) { closed = true; }, [] {}});
    // The input fits the socket's buffers, so the write never waits for the session.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(client.Get(), data + done, size - done);
        if (n <= 0)
            __builtin_trap();
        done += static_cast<std::size_t>(n);
    }
    shutdown(client.Get(), SHUT_WR);
    while (!closed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    session.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
