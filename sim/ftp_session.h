/*
 * Declares the state of one FTP control connection to the simulated device. Command lines are
 * matched against the static kCommands table. Each entry pairs a verb with a member handler that
 * takes the argument and returns an FtpReply, plus a flag marking verbs that need a completed
 * login. State tracks the login and transfer phase, and the Hooks let the owner learn when the
 * connection is gone and when a firmware restart is wanted. The session holds the device and fault
 * table by reference, so both must outlive it.
 */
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
    // Copying is disabled: a copy would share the control socket and the device references.
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Ends the connection once what was already answered has gone out.
    void Drop();

private:
    using Handler = FtpReply (FtpSession::*)(const QByteArray& argument);
    struct Command {
        const char* verb;
        Handler handler;
        bool needsLogin;
    };
    // One entry per supported verb; every handler has the Handler signature, so the table can
    // store them as member pointers.
    static const Command kCommands[];

    void SetState(State state);
    void ReadCommands();
    void RunCommand(const QByteArray& line);
    void Send(const QByteArray& line, const FtpReply& reply);
    void CloseNow();

    FtpReply User(const QByteArray& argument);
    FtpReply Pass(const QByteArray& argument);
    FtpReply Type(const QByteArray& argument);
    FtpReply Port(const QByteArray& argument);
    FtpReply Pasv(const QByteArray& argument);
    FtpReply Epsv(const QByteArray& argument);
    FtpReply Stor(const QByteArray& argument);
    FtpReply Cwd(const QByteArray& argument);
    FtpReply Cdup(const QByteArray& argument);
    FtpReply Pwd(const QByteArray& argument);
    FtpReply Mode(const QByteArray& argument);
    FtpReply Stru(const QByteArray& argument);
    FtpReply Allo(const QByteArray& argument);
    FtpReply Noop(const QByteArray& argument);
    FtpReply Syst(const QByteArray& argument);
    FtpReply Quit(const QByteArray& argument);
    FtpReply Excm(const QByteArray& argument);

    void ReceiveFile(QTcpSocket* data, const QByteArray& line, const QByteArray& name, int storNumber);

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
