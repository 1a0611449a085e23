/*
 * Serves one FTP control connection. Incoming bytes are split into lines and dispatched by verb
 * through `kCommands`; commands marked as needing a login are refused until USER and PASS succeed.
 * Each handler returns a reply that `Send` records with the device and writes. STOR is the
 * exception: it switches to `Transferring`, which pauses command reading, and answers only when
 * the data connection ends. EXCM hands its argument to `commands_`, whose answer may ask for a
 * firmware restart once the reply is out. The session reports its closing to the server exactly
 * once through `hooks_.closed`.
 */
#include "sim/ftp_session.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace vxsim {

Q_LOGGING_CATEGORY(lcFtp, "vxdevice.ftp", QtWarningMsg)

namespace {

// Longest accepted command line in bytes, without the line end. A longer line gets a single 500
// reply.
constexpr int kLongestLine = 512;
// Upload limit of 64 MiB (67108864 bytes).
constexpr qint64 kLargestFile = 64 * 1024 * 1024;
constexpr const char* kUpdateDirectory = "UpdateBx";

const char* StateName(FtpSession::State state) {
    switch (state) {
    case FtpSession::State::WaitingForUser:
        return "waiting-for-user";
    case FtpSession::State::WaitingForPassword:
        return "waiting-for-password";
    case FtpSession::State::LoggedIn:
        return "logged-in";
    case FtpSession::State::Transferring:
        return "transferring";
    case FtpSession::State::Closed:
        return "closed";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// A file name for UpdateBx: no path, nothing that leaves the folder, nothing unprintable.
bool IsPlainFileName(const QByteArray& name) {
    // One to 64 letters, digits, '_', '.' or '-' and no '/'. "." and ".." fit this pattern, so
    // they are refused separately.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.\\-]{1,64}$"));
    return name != "." && name != ".." && plain.match(QString::fromLatin1(name)).hasMatch();
}

} // namespace

// Searched in order against the upper-cased verb. The third field demands `LoggedIn`, so only
// USER, PASS, NOOP and QUIT work before login.
const FtpSession::Command FtpSession::kCommands[] = {
    {"USER", &FtpSession::User, false}, {"PASS", &FtpSession::Pass, false}, {"TYPE", &FtpSession::Type, true},
    {"PORT", &FtpSession::Port, true},  {"PASV", &FtpSession::Pasv, true},  {"EPSV", &FtpSession::Epsv, true},
    {"STOR", &FtpSession::Stor, true},  {"CWD", &FtpSession::Cwd, true},    {"CDUP", &FtpSession::Cdup, true},
    {"PWD", &FtpSession::Pwd, true},    {"NOOP", &FtpSession::Noop, false}, {"SYST", &FtpSession::Syst, true},
    {"QUIT", &FtpSession::Quit, false}, {"EXCM", &FtpSession::Excm, true},  {"MODE", &FtpSession::Mode, true},
    {"STRU", &FtpSession::Stru, true},  {"ALLO", &FtpSession::Allo, true},
};

FtpSession::FtpSession(int id, QTcpSocket* control, SimulatedDevice& device, const FaultTable& faults,
                       Hooks hooks)
    : id_(id), control_(control), device_(device), faults_(faults), hooks_(std::move(hooks)),
      commands_(device, faults), data_(control->peerAddress()) {
    // Detached from the listener so the session alone decides the socket's lifetime; the
    // destructor frees it.
    control_->setParent(nullptr);
    // Replies are short and awaited one by one; no Nagle wait for the client's delayed ACK.
    control_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(control_, &QTcpSocket::readyRead, [this] { ReadCommands(); });
    QObject::connect(control_, &QTcpSocket::disconnected, [this] { CloseNow(); });
    control_->write(FtpReply::Lines(220, {"VX-T4 FTP server.", "Anonymous login only. Ready."}).Wire());
}

FtpSession::~FtpSession() {
    // Signals are cut first so that aborting cannot call `CloseNow` on a session being destroyed.
    control_->disconnect();
    control_->abort();
    control_->deleteLater();
}

void FtpSession::SetState(State state) {
    qCDebug(lcFtp) << "connection" << id_ << StateName(state_) << "->" << StateName(state);
    state_ = state;
}

void FtpSession::Drop() {
    data_.Close();
    if (state_ == State::Closed)
        return;
    SetState(State::Closed);
    control_->disconnectFromHost();
    // A socket that is already unconnected will not emit `disconnected`, so the close is finished
    // here.
    if (control_->state() == QAbstractSocket::UnconnectedState)
        CloseNow();
}

void FtpSession::CloseNow() {
    data_.Close();
    if (state_ != State::Closed)
        SetState(State::Closed);
    control_->disconnect();
    control_->abort();
    // `CloseNow` can be reached from `Drop` and from the `disconnected` signal; the exchange makes
    // the server hear of the close only once.
    if (!std::exchange(closeReported_, true))
        hooks_.closed(this);
}

void FtpSession::ReadCommands() {
    input_ += control_->readAll();
    // Lines that arrive during a STOR stay buffered until the transfer's end calls `ReadCommands`
    // again.
    while (state_ != State::Transferring && state_ != State::Closed) {
        const int end = input_.indexOf('\n');
        if (end < 0) {
            // A partial line over the limit is thrown away at once. The flag makes its tail, when
            // the newline finally comes, produce one 500. For example, 600 bytes with no newline
            // followed by "abc\n" give a single "Line too long.".
            if (input_.size() > kLongestLine) {
                input_.clear();
                discardingLongLine_ = true;
            }
            return;
        }
        QByteArray line = input_.left(end);
        input_.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (std::exchange(discardingLongLine_, false) || line.size() > kLongestLine) {
            control_->write(FtpReply::Line(500, "Line too long.").Wire());
            continue;
        }
        RunCommand(line);
    }
}

void FtpSession::RunCommand(const QByteArray& line) {
    const int blank = line.indexOf(' ');
    // Only the verb is upper-cased. The argument keeps its case and everything after the first
    // space, further spaces included.
    const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
    const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
    for (const Command& command : kCommands) {
        if (verb != command.verb)
            continue;
        if (command.needsLogin && state_ != State::LoggedIn) {
            Send(line, FtpReply::Line(530, "Please login with USER and PASS."));
            return;
        }
        const FtpReply reply = (this->*command.handler)(argument);
        // A transfer answers when it ends; a closed connection has nobody to answer.
        if (state_ != State::Transferring && state_ != State::Closed)
            Send(line, reply);
        return;
    }
    Send(line, FtpReply::Line(500, "Command not understood."));
}

void FtpSession::Send(const QByteArray& line, const FtpReply& reply) {
    // Every command is recorded, even on a closed connection, and a `None` reply is recorded with
    // code 0.
    device_.RecordCommand(id_, line, reply.code);
    if (state_ == State::Closed)
        return;
    if (!reply.IsNone())
        control_->write(reply.Wire());
    // QUIT's 221 is written before the connection is dropped.
    if (std::exchange(dropAfterReply_, false))
        Drop();
    if (std::exchange(restartAfterReply_, false)) {
        // The reply is pushed out before the server drops every session for the restart.
        control_->flush();
        hooks_.restartRequested();
    }
}

FtpReply FtpSession::User(const QByteArray& argument) {
    // A wrong name also ends an existing login, since USER is allowed in any state. "anonymous"
    // and "ftp" match in any case.
    if (argument.compare("anonymous", Qt::CaseInsensitive) != 0 &&
        argument.compare("ftp", Qt::CaseInsensitive) != 0) {
        SetState(State::WaitingForUser);
        return FtpReply::Line(530, "Only anonymous login.");
    }
    SetState(State::WaitingForPassword);
    return FtpReply::Line(331, "Anonymous login okay, send any password.");
}

// Any password is accepted; only the order USER then PASS matters.
FtpReply FtpSession::Pass(const QByteArray&) {
    if (state_ == State::LoggedIn)
        return FtpReply::Line(230, "Already logged in.");
    if (state_ != State::WaitingForPassword)
        return FtpReply::Line(503, "Login with USER first.");
    SetState(State::LoggedIn);
    return FtpReply::Line(230, "Login successful.");
}

FtpReply FtpSession::Type(const QByteArray& argument) {
    const QByteArray kind = argument.toUpper();
    // The argument is compared after upper-casing, so "type i" is accepted as "I".
    if (kind == "I" || kind == "A" || kind == "L 8" || kind == "A N")
        return FtpReply::Line(200, "Type set to " + kind + ".");
    return FtpReply::Line(504, "Type not supported.");
}

FtpReply FtpSession::Port(const QByteArray& argument) {
    const QList<QByteArray> fields = argument.split(',');
    // Exactly six comma-separated fields, each 0 to 255.
    bool ok = fields.size() == 6;
    quint32 numbers[6] = {};
    for (int i = 0; ok && i < 6; ++i) {
        numbers[i] = fields[i].trimmed().toUInt(&ok);
        ok = ok && numbers[i] <= 255;
    }
    if (!ok)
        return FtpReply::Line(501, "Syntax error in PORT.");
    const QHostAddress address((numbers[0] << 24) | (numbers[1] << 16) | (numbers[2] << 8) | numbers[3]);
    const quint16 portNumber = static_cast<quint16>((numbers[4] << 8) | numbers[5]);
    // The data connection may only go back to the client itself, never to a third host.
    if (!address.isEqual(control_->peerAddress(), QHostAddress::TolerantConversion) || portNumber == 0)
        return FtpReply::Line(500, "Illegal PORT command.");
    data_.SetActive(address, portNumber, control_->localAddress());
    return FtpReply::Line(200, "PORT command successful.");
}

FtpReply FtpSession::Pasv(const QByteArray&) {
    const quint16 listening = data_.ListenPassive(control_->localAddress());
    if (listening == 0)
        return FtpReply::Line(425, "Cannot open passive connection.");
    // The 227 reply splits the address into bytes and the port into high and low bytes: port 50000
    // appears as "195,80" (195*256+80).
    const quint32 address = control_->localAddress().toIPv4Address();
    return FtpReply::Line(227, QStringLiteral("Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
                                   .arg(address >> 24)
                                   .arg((address >> 16) & 255)
                                   .arg((address >> 8) & 255)
                                   .arg(address & 255)
                                   .arg(listening >> 8)
                                   .arg(listening & 255)
                                   .toLatin1());
}

FtpReply FtpSession::Epsv(const QByteArray& argument) {
    // Only an empty argument, "1" or "ALL" (in any case) is accepted. The 229 reply carries just
    // the port.
    if (!argument.isEmpty() && argument != "1" && argument.toUpper() != "ALL")
        return FtpReply::Line(522, "Network protocol not supported, use (1).");
    const quint16 listening = data_.ListenPassive(control_->localAddress());
    if (listening == 0)
        return FtpReply::Line(425, "Cannot open passive connection.");
    return FtpReply::Line(229, "Entering Extended Passive Mode (|||" + QByteArray::number(listening) + "|).");
}

FtpReply FtpSession::Stor(const QByteArray& argument) {
    // All three checks come before the STOR number is taken, so a refused STOR never reaches the
    // counted STOR faults.
    if (!inUpdateBx_)
        return FtpReply::Line(553, "Files are stored in UpdateBx only.");
    if (!IsPlainFileName(argument))
        return FtpReply::Line(553, "File name not allowed.");
    if (!data_.IsPrepared())
        return FtpReply::Line(425, "Use PORT or PASV first.");
    const int storNumber = device_.NextStorNumber();
    const QByteArray line = "STOR " + argument;
    if (faults_.HasCount(Fault::CloseBeforeStor, storNumber)) {
        // Recorded before the close, so that a client that sees the close finds it in the state.
        device_.RecordCommand(id_, line, 0);
        CloseNow();
        return FtpReply::None();
    }
    // While `Transferring`, `RunCommand` sends nothing. The 150 is written directly and so is not
    // recorded; the final reply is recorded under the STOR line.
    SetState(State::Transferring);
    control_->write(FtpReply::Line(150, "Opening BINARY mode data connection for " + argument + ".").Wire());
    data_.Open([this, line, argument,
                storNumber](QTcpSocket* data) { ReceiveFile(data, line, argument, storNumber); },
               [this, line] {
                   // A data connection that cannot be set up returns the session to `LoggedIn`,
                   // answers 425 and resumes any commands buffered meanwhile.
                   SetState(State::LoggedIn);
                   Send(line, FtpReply::Line(425, "Cannot open data connection."));
                   ReadCommands();
               });
    return FtpReply::None();
}

void FtpSession::ReceiveFile(QTcpSocket* data, const QByteArray& line, const QByteArray& name,
                             int storNumber) {
    // Shared so that the read handler and `finish` fill and inspect the same buffer.
    auto received = std::make_shared<QByteArray>();
    auto finish = [this, line, name, storNumber, received, data] {
        *received += data->readAll();
        data_.Close();
        SetState(State::LoggedIn);
        if (received->size() > kLargestFile) {
            Send(line, FtpReply::Line(552, "File too large."));
        } else if (faults_.HasCount(Fault::FailStor, storNumber)) {
            Send(line, FtpReply::Line(451, "Local error in processing."));
        } else {
            device_.Store(name, *received);
            Send(line, FtpReply::Line(226, "Transfer complete."));
        }
        ReadCommands();
    };
    QObject::connect(data, &QTcpSocket::readyRead, [this, line, data, received, storNumber] {
        // Fires on the first data that arrives for the chosen STOR, which is recorded with code 0
        // before both connections go.
        if (faults_.HasCount(Fault::CloseDuringStor, storNumber)) {
            device_.RecordCommand(id_, line, 0);
            CloseNow();
            return;
        }
        // Past the limit the bytes are read and dropped, and the transfer is refused at its end.
        if (received->size() <= kLargestFile)
            *received += data->readAll();
        else
            data->readAll();
    });
    QObject::connect(data, &QTcpSocket::disconnected, finish);
    // A data connection that is already closed will not emit `disconnected`, so the transfer is
    // finished right away.
    if (data->state() != QAbstractSocket::ConnectedState)
        finish();
}

FtpReply FtpSession::Cwd(const QByteArray& argument) {
    // A leading '/' is stripped, so "/" and "" both lead to the root, as does "..".
    const QByteArray target = argument.startsWith('/') ? argument.mid(1) : argument;
    if (target.isEmpty() || target == "..") {
        inUpdateBx_ = false;
        return FtpReply::Line(250, "Directory changed to /.");
    }
    if (target == ".")
        return FtpReply::Line(250, "Directory unchanged.");
    // "UpdateBx" without a slash works only from the root, while "/UpdateBx" works anywhere. From
    // inside, "CWD UpdateBx" gets 550. The name is compared case-sensitively.
    if (target == kUpdateDirectory && (!inUpdateBx_ || argument.startsWith('/'))) {
        if (faults_.Has(Fault::RefuseCwdUpdateBx))
            return FtpReply::Line(550, "UpdateBx: No such directory.");
        inUpdateBx_ = true;
        return FtpReply::Line(250, "Directory changed to /UpdateBx.");
    }
    return FtpReply::Line(550, argument + ": No such directory.");
}

FtpReply FtpSession::Cdup(const QByteArray&) {
    // At the root CDUP fails unless cdup-always-200 is set, in which case it answers 200 and stays
    // at the root.
    if (!inUpdateBx_ && !faults_.Has(Fault::CdupAlways200))
        return FtpReply::Line(550, "Already at the root.");
    inUpdateBx_ = false;
    return FtpReply::Line(200, "Directory changed to /.");
}

FtpReply FtpSession::Pwd(const QByteArray&) {
    if (faults_.Has(Fault::PwdWithout257))
        return FtpReply::Line(550, "PWD not available.");
    return FtpReply::Line(257, inUpdateBx_ ? "\"/UpdateBx\" is the current directory."
                                           : "\"/\" is the current directory.");
}

FtpReply FtpSession::Mode(const QByteArray& argument) {
    if (argument.toUpper() == "S")
        return FtpReply::Line(200, "Mode set to S.");
    return FtpReply::Line(504, "Only stream mode.");
}

FtpReply FtpSession::Stru(const QByteArray& argument) {
    if (argument.toUpper() == "F")
        return FtpReply::Line(200, "Structure set to F.");
    return FtpReply::Line(504, "Only file structure.");
}

FtpReply FtpSession::Allo(const QByteArray&) {
    return FtpReply::Line(202, "No storage allocation necessary.");
}

FtpReply FtpSession::Noop(const QByteArray&) {
    return FtpReply::Line(200, "NOOP okay.");
}

FtpReply FtpSession::Syst(const QByteArray&) {
    return FtpReply::Line(215, "UNIX Type: L8");
}

FtpReply FtpSession::Quit(const QByteArray&) {
    // The 221 goes out first; `Send` then drops the connection.
    dropAfterReply_ = true;
    return FtpReply::Line(221, "Goodbye.");
}

FtpReply FtpSession::Excm(const QByteArray& argument) {
    DeviceAnswer answer = commands_.Answer(argument);
    // Always overwritten, so only the answer to the latest EXCM can trigger a restart, which
    // `Send` starts after writing the reply.
    restartAfterReply_ = answer.restartAfterReply;
    return answer.reply;
}

} // namespace vxsim
