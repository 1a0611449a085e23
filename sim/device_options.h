#pragma once

#include "sim/fault_table.h"

#include <QHostAddress>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace vxsim {

enum class ImageTransport { Tcp, Udp, Both };

struct DeviceOptions {
    QHostAddress listenAddress{QHostAddress::LocalHost};
    int ftpPort = 21;             // 0: a free port of the system's choice
    std::optional<int> imagePort; // nullopt: no image server
    QHostAddress group{QStringLiteral("224.0.0.1")};
    int recvPort = 10002;
    int multicastTtl = 0;
    ImageTransport transport = ImageTransport::Tcp;
    QString jpegDir;
    QSize pattern{320, 240};
    double fps = 10;     // 0: as fast as the TCP peers take them
    QByteArray identity; // from "VX" on
    double restartSeconds = 30;
    QString stateFile;
    QString makeUpdateFilesDir;
    FaultTable faults;
};

// The device's default identity: model, version at 7, camera-head code at 34.
QByteArray DefaultIdentity();

// Reads the command line. Prints help or an error itself; `exitCode` is set when the program
// should end at once (0 after --help, 2 after a bad command line).
std::optional<DeviceOptions> ParseCommandLine(const QStringList& arguments, int* exitCode);

} // namespace vxsim
