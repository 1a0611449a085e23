#pragma once

#include "platform/wininet/ftp_reply.h"
#include "platform/wininet/socket_address.h"
#include "platform/wininet/socket_io.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::wininet {

// What one call got: whether it did what it was asked, and the last reply the server sent during it
// (empty when none came).
struct FtpResult {
    bool ok = false;
    FtpReply lastReply;
    // An upload in active mode waited in vain for the server to connect back.
    bool dataConnectionMissed = false;
};

// The protocol client of one control connection, as named states. Every reply is read in ReadReply and
// handed to the handler of the current state, which sends the next command and names the next state.
// One call at a time: the owner serialises calls. After a socket failure, a time-out, a cancel or an
// overlong reply the session is broken: the control connection is closed, so no late reply can be taken
// for the answer to a later command, and every later call fails at once.
class FtpSession {
public:
    FtpSession(const IoWaiter& waiter, bool passive) : waiter_(waiter), passive_(passive) {}

    FtpResult Login(const std::string& host, std::uint16_t port, std::string_view user,
                    std::string_view password);
    FtpResult Command(std::string_view line);
    FtpResult PutFile(const std::string& localPath, std::string_view remoteName);
    // Says goodbye without waiting: used when the handle is closed.
    void SendQuit();

private:
    enum class State { Greeting, User, Pass, Quote, Type, Port, Epsv, Pasv, Stor, StorDone, Done, Failed };

    struct Upload {
        OwnedFd file;
        std::uint64_t size = 0;
        std::string remoteName;
        OwnedFd listener;
        OwnedFd data;
        bool sentWhole = false;
        bool dataConnectionMissed = false;
    };

    static const char* StateName(State state);

    // Sends the line that opens the exchange, if any, then follows the replies until Done or Failed.
    FtpResult Run(State first, std::string_view firstLine = {});
    bool ReadReply(FtpReply& reply);
    bool Send(std::string_view line);
    void SetState(State next);
    void Break(const char* what, IoStatus status);

    // The handler of the current state: what the reply means there, and the state that follows.
    State OnReply(const FtpReply& reply);
    State OnGreeting(const FtpReply& reply);
    State OnUser(const FtpReply& reply);
    State OnPass(const FtpReply& reply);
    State OnType(const FtpReply& reply);
    State OnPort(const FtpReply& reply);
    State OnEpsv(const FtpReply& reply);
    State OnPasv(const FtpReply& reply);
    State OnStor(const FtpReply& reply);
    State OnStorDone(const FtpReply& reply);

    State SendOrFail(std::string_view line, State next);
    State OpenDataConnection();
    State ConnectData(std::uint16_t port);
    State SendFileData();

    const IoWaiter& waiter_;
    const bool passive_;
    OwnedFd control_;
    LineReader lines_;
    SocketAddress peer_;
    State state_ = State::Done;
    bool broken_ = false;
    bool epsvRefused_ = false;
    std::string_view user_;
    std::string_view password_;
    Upload upload_;
    FtpReply lastReply_;
};

} // namespace vx::wininet
