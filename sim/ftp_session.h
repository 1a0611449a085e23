#pragma once

#include "sim/data_channel.h"
#include "sim/device_commands.h"
#include "sim/fault_table.h"
#include "sim/ftp_reply.h"
#include "sim/simulated_device.h"

#include <QByteArray>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace vxsim {

// One client on the FTP control connection.
class FtpSession {
public:
    enum class State { WaitingForUser, WaitingForPassword, LoggedIn, Transferring, Closed };

    struct Hooks {
        std::function<void(FtpSession*)> closed; // the connection is gone; the session may be freed
        std::function<void()> restartRequested;  // a firmware image was applied and answered
    };

    FtpSession(int id, QTcpSocket* control, SimulatedDevice& device, const FaultTable& faults, Hooks hooks);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Ends the connection once what was already answered has gone out.
    void drop();

private:
    using Handler = FtpReply (FtpSession::*)(const QByteArray& argument);
    struct Command {
        const char* verb;
        Handler handler;
        bool needsLogin;
    };
    static const Command kCommands[];

    void setState(State state);
    void readCommands();
    void runCommand(const QByteArray& line);
    void send(const QByteArray& line, const FtpReply& reply);
    void closeNow();

    FtpReply user(const QByteArray& argument);
    FtpReply pass(const QByteArray& argument);
    FtpReply type(const QByteArray& argument);
    FtpReply port(const QByteArray& argument);
    FtpReply pasv(const QByteArray& argument);
    FtpReply epsv(const QByteArray& argument);
    FtpReply stor(const QByteArray& argument);
    FtpReply cwd(const QByteArray& argument);
    FtpReply cdup(const QByteArray& argument);
    FtpReply pwd(const QByteArray& argument);
    FtpReply mode(const QByteArray& argument);
    FtpReply stru(const QByteArray& argument);
    FtpReply allo(const QByteArray& argument);
    FtpReply noop(const QByteArray& argument);
    FtpReply syst(const QByteArray& argument);
    FtpReply quit(const QByteArray& argument);
    FtpReply excm(const QByteArray& argument);

    void receiveFile(QTcpSocket* data, const QByteArray& line, const QByteArray& name, int storNumber);

    const int id_;
    QTcpSocket* control_;
    SimulatedDevice& device_;
    const FaultTable& faults_;
    Hooks hooks_;
    DeviceCommands commands_;
    DataChannel data_;
    State state_ = State::WaitingForUser;
    QByteArray input_;
    bool discardingLongLine_ = false;
    bool inUpdateBx_ = false;
    bool restartAfterReply_ = false;
    bool dropAfterReply_ = false;
    bool closeReported_ = false;
};

} // namespace vxsim
