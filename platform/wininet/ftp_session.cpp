/*
 * Drives one FTP control connection as a state machine. Each public call clears the last reply,
 * rejects text with line breaks, sets a first state and lets Run loop: Run reads one complete
 * reply at a time and hands it to the current state's handler until Done or Failed. Login resolves
 * the host and connects, and Command sends one line and takes any reply. PutFile walks TYPE I, a
 * passive (EPSV, then PASV) or active (PORT) data connection, STOR, the file bytes and the closing
 * reply. Break marks the session broken and closes the control socket, after which every read or
 * send fails at once.
 */
#include "platform/wininet/ftp_session.h"

#include "platform/wininet/data_address.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace vx::wininet {

namespace {

// VX_WININET_TRACE=1 prints every state change, command and reply on standard error.
bool Tracing() {
    // Read once on first use and cached for the process; only the first character is checked, so
    // "10" enables tracing while an unset or empty value, or any value starting with '0', disables
    // it.
    static const bool enabled = [] {
        const char* value = std::getenv("VX_WININET_TRACE");
        return value != nullptr && *value != '\0' && *value != '0';
    }();
    return enabled;
}

// Rejecting CR or LF keeps one argument from becoming two command lines on the control connection.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A 1xx reply announces that the final reply is still to come.
bool IsPreliminary(int code) {
    return code >= 100 && code < 200;
}

} // namespace

// The order must match the State enum, because the state's value indexes this array.
const char* FtpSession::StateName(State state) {
    static const char* const names[] = {"GREETING", "USER", "PASS", "QUOTE",     "TYPE", "PORT",
                                        "EPSV",     "PASV", "STOR", "STOR_DONE", "DONE", "FAILED"};
    return names[static_cast<int>(state)];
}

FtpResult FtpSession::Login(const std::string& host, std::uint16_t port, std::string_view user,
                            std::string_view password) {
    // Cleared first, so a call rejected before anything is sent reports no reply.
    lastReply_ = {};
    if (HasLineBreak(user) || HasLineBreak(password))
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port goes in as decimal service text, so getaddrinfo writes it into every address it
    // returns.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return {};
    IoStatus status = IoStatus::Failed;
    // Tries each resolved address in turn until one connects; a cancel stops the search, and any
    // other failure moves on to the next address.
    for (const addrinfo* each = found; each != nullptr && status != IoStatus::Ok; each = each->ai_next) {
        SocketAddress address;
        address.length = each->ai_addrlen;
        std::memcpy(&address.storage, each->ai_addr, each->ai_addrlen);
        status = Connect(address, waiter_, control_);
        if (status == IoStatus::Cancelled)
            break;
    }
    ::freeaddrinfo(found);
    if (status != IoStatus::Ok) {
        Break("connecting", status);
        return {};
    }
    // Kept so that data connections go to the same host the control connection reached.
    peer_ = SocketAddress::PeerOf(control_.Get());
    // These are views of the caller's strings, valid only during Run; they are cleared right
    // after, so nothing points at them once Login returns.
    user_ = user;
    password_ = password;
    // Greeting needs no first line because the server speaks first.
    FtpResult result = Run(State::Greeting);
    user_ = {};
    password_ = {};
    return result;
}

FtpResult FtpSession::Command(std::string_view line) {
    lastReply_ = {};
    if (line.empty() || HasLineBreak(line))
        return {};
    return Run(State::Quote, line);
}

FtpResult FtpSession::PutFile(const std::string& localPath, std::string_view remoteName) {
    lastReply_ = {};
    if (remoteName.empty() || HasLineBreak(remoteName))
        return {};
    // The file is opened and checked before the server is touched, so a missing or non-regular
    // file fails without sending anything.
    OwnedFd file(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    // Reset for each upload, so no listener, data socket or flag carries over from an earlier
    // upload; epsvRefused_ lives outside Upload and persists.
    upload_ = Upload{};
    upload_.file = std::move(file);
    upload_.size = static_cast<std::uint64_t>(status.st_size);
    upload_.remoteName = remoteName;
    // Run has already copied dataConnectionMissed into the result, so resetting upload_ afterwards
    // loses nothing.
    FtpResult result = Run(State::Type, "TYPE I");
    upload_ = Upload{};
    return result;
}

void FtpSession::SendQuit() {
    // MSG_DONTWAIT drops the QUIT rather than wait on a full send buffer, and MSG_NOSIGNAL turns a
    // closed peer into an error instead of SIGPIPE.
    if (!broken_ && control_)
        ::send(control_.Get(), "QUIT\r\n", 6, MSG_NOSIGNAL | MSG_DONTWAIT);
}

FtpResult FtpSession::Run(State first, std::string_view firstLine) {
    SetState(first);
    // A failed first send goes straight to Failed, so the loop below never reads.
    if (!firstLine.empty() && !Send(firstLine))
        SetState(State::Failed);
    while (state_ != State::Done && state_ != State::Failed) {
        FtpReply reply;
        // A failed read sets Failed, which ends the loop.
        SetState(ReadReply(reply) ? OnReply(reply) : State::Failed);
    }
    // Outside PutFile, upload_ holds its defaults, so dataConnectionMissed is false.
    return {state_ == State::Done, std::move(lastReply_), upload_.dataConnectionMissed};
}

FtpSession::State FtpSession::OnReply(const FtpReply& reply) {
    switch (state_) {
    case State::Greeting:
        return OnGreeting(reply);
    case State::User:
        return OnUser(reply);
    case State::Pass:
        return OnPass(reply);
    case State::Quote:
        // Any complete reply ends a quoted command as Done, whatever its code, so Command's ok
        // means only that the server answered.
        return State::Done;
    case State::Type:
        return OnType(reply);
    case State::Port:
        return OnPort(reply);
    case State::Epsv:
        return OnEpsv(reply);
    case State::Pasv:
        return OnPasv(reply);
    case State::Stor:
        return OnStor(reply);
    case State::StorDone:
        return OnStorDone(reply);
    case State::Done:
    case State::Failed:
        break;
    }
    // Done and Failed keep their state; Run stops before calling here for them.
    return state_;
}

bool FtpSession::ReadReply(FtpReply& reply) {
    if (broken_)
        return false;
    // The assembler is fresh for each reply, but lines_ keeps any bytes already received past the
    // end of the previous one.
    ReplyAssembler assembler;
    std::string line;
    while (true) {
        if (const IoStatus status = lines_.ReadLine(control_, waiter_, ReplyAssembler::kMaxReplyBytes, line);
            status != IoStatus::Ok) {
            Break("reading a reply", status);
            return false;
        }
        const ReplyAssembler::Progress progress = assembler.AddLine(line);
        // The session breaks because the unread rest of the reply would otherwise pass for the
        // answer to the next command.
        if (progress == ReplyAssembler::Progress::TooLong) {
            Break("reading a reply longer than the limit", IoStatus::Failed);
            return false;
        }
        if (progress == ReplyAssembler::Progress::Complete)
            break;
    }
    reply = assembler.Take();
    if (Tracing())
        std::fprintf(stderr, "wininet: < %s\n", reply.text.c_str());
    // Overwritten on every reply, so after 150 and then 226 the call reports 226.
    lastReply_ = reply;
    return true;
}

bool FtpSession::Send(std::string_view line) {
    if (broken_)
        return false;
    if (Tracing())
        std::fprintf(stderr, "wininet: > %.*s\n",
                     static_cast<int>(line.starts_with("PASS ") ? 4 : line.size()), line.data());
    // CRLF is appended here; callers pass bare lines.
    const IoStatus status = SendAll(control_, std::string(line) + "\r\n", waiter_);
    if (status != IoStatus::Ok)
        Break("sending a command", status);
    return status == IoStatus::Ok;
}

void FtpSession::SetState(State next) {
    if (Tracing() && next != state_)
        std::fprintf(stderr, "wininet: %s -> %s\n", StateName(state_), StateName(next));
    state_ = next;
}

void FtpSession::Break(const char* what, IoStatus status) {
    if (Tracing())
        std::fprintf(stderr, "wininet: connection broken %s: %s\n", what, IoStatusName(status));
    // Send and ReadReply test this first, so every later step fails without any I/O.
    broken_ = true;
    control_.Reset();
}

FtpSession::State FtpSession::SendOrFail(std::string_view line, State next) {
    return Send(line) ? next : State::Failed;
}

FtpSession::State FtpSession::OnGreeting(const FtpReply& reply) {
    // 120 is a preliminary greeting, so the session stays in Greeting and reads another reply.
    if (reply.code == 120)
        return State::Greeting;
    if (reply.code != 220)
        return State::Failed;
    return SendOrFail("USER " + std::string(user_), State::User);
}

FtpSession::State FtpSession::OnUser(const FtpReply& reply) {
    // A 230 here means the user was accepted without a password, so PASS is never sent.
    if (reply.code == 230)
        return State::Done;
    if (reply.code != 331)
        return State::Failed;
    return SendOrFail("PASS " + std::string(password_), State::Pass);
}

FtpSession::State FtpSession::OnPass(const FtpReply& reply) {
    return reply.code == 230 || reply.code == 202 ? State::Done : State::Failed;
}

FtpSession::State FtpSession::OnType(const FtpReply& reply) {
    return reply.code == 200 ? OpenDataConnection() : State::Failed;
}

FtpSession::State FtpSession::OpenDataConnection() {
    // Once EPSV has been refused, later uploads on this session go straight to PASV.
    if (passive_)
        return epsvRefused_ ? SendOrFail("PASV", State::Pasv) : SendOrFail("EPSV", State::Epsv);
    // Binding to the control socket's local address gives the listener the interface and family
    // the server already reaches.
    if (Listen(SocketAddress::LocalOf(control_.Get()), upload_.listener) != IoStatus::Ok)
        return State::Failed;
    return SendOrFail(PortCommand(SocketAddress::LocalOf(upload_.listener.Get())), State::Port);
}

FtpSession::State FtpSession::OnPort(const FtpReply& reply) {
    return reply.code == 200 ? SendOrFail("STOR " + upload_.remoteName, State::Stor) : State::Failed;
}

FtpSession::State FtpSession::OnEpsv(const FtpReply& reply) {
    if (reply.code == 229) {
        const std::optional<std::uint16_t> port = EpsvPort(reply.text);
        return port ? ConnectData(*port) : State::Failed;
    }
    // Only a 5xx reply counts as EPSV not being understood and triggers the PASV fallback; any
    // other code fails.
    if (reply.code < 500)
        return State::Failed;
    epsvRefused_ = true;
    return SendOrFail("PASV", State::Pasv);
}

FtpSession::State FtpSession::OnPasv(const FtpReply& reply) {
    // A code other than 227, or a port that cannot be parsed, gives nullopt and so Failed.
    const std::optional<std::uint16_t> port = reply.code == 227 ? PasvPort(reply.text) : std::nullopt;
    return port ? ConnectData(*port) : State::Failed;
}

FtpSession::State FtpSession::ConnectData(std::uint16_t port) {
    // The host is always the control peer; only the port comes from the reply.
    SocketAddress address = peer_;
    address.SetPort(port);
    if (const IoStatus status = Connect(address, waiter_, upload_.data); status != IoStatus::Ok) {
        // Only a cancel breaks the session; after other connect failures no command awaits a
        // reply, so the control connection stays in step.
        if (status == IoStatus::Cancelled)
            Break("opening the data connection", status);
        return State::Failed;
    }
    return SendOrFail("STOR " + upload_.remoteName, State::Stor);
}

FtpSession::State FtpSession::OnStor(const FtpReply& reply) {
    if (!IsPreliminary(reply.code))
        return State::Failed;
    // In passive mode the data socket already exists; when it is absent the mode is active and the
    // server must connect back to the listener.
    if (!upload_.data) {
        const IoStatus status = Accept(upload_.listener, peer_, waiter_, upload_.data);
        // The listener is closed after its single accept, whether that accept succeeded or not.
        upload_.listener.Reset();
        if (status != IoStatus::Ok) {
            upload_.dataConnectionMissed = status == IoStatus::TimedOut;
            // The server has announced a transfer that never came; its next reply belongs to it.
            Break("accepting the data connection", status);
            return State::Failed;
        }
    }
    return SendFileData();
}

FtpSession::State FtpSession::SendFileData() {
    const IoStatus status = SendFile(upload_.data, upload_.file.Get(), upload_.size, waiter_);
    // Closing the data connection is what tells the server that the file has ended.
    upload_.data.Reset();
    // For Closed or Failed the server's final reply is still read to keep the control connection
    // in step, and sentWhole being false then turns it into Failed.
    if (status == IoStatus::Cancelled || status == IoStatus::TimedOut) {
        Break("sending the file", status);
        return State::Failed;
    }
    upload_.sentWhole = status == IoStatus::Ok;
    return State::StorDone;
}

FtpSession::State FtpSession::OnStorDone(const FtpReply& reply) {
    // Success needs both a 226 or 250 reply and the whole file sent.
    return (reply.code == 226 || reply.code == 250) && upload_.sentWhole ? State::Done : State::Failed;
}

} // namespace vx::wininet
