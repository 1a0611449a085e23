/*
 * Carries one command line at a time over the run's FTP connection and reads the reply WinINet
 * recorded for the calling thread. SendDeviceCommand probes on a watchdog thread before sending
 * again on the caller's thread. SendFtpCommand sends once, GoToRoot is built on it, and
 * SendApplyCommandDetached sends u_soft without reading the reply. Threads hold shared pointers to
 * the link and log, so they may outlive their caller.
 */
#include "updater/worker/device_exchange.h"

#include "platform/win32/thread_handle.h"
#include "updater/worker/device_reply.h"

using namespace vxfarsend;

namespace {

using namespace std::chrono_literals;

constexpr DWORD kReplyCapacity = 1024;
constexpr auto kDeviceCommandLimit = 60000ms;
constexpr auto kApplyLimit = 10000ms;
constexpr int kShortestReply = 3;

// Sends the line and reads the reply the server gave this thread.
std::string Exchange(HINTERNET connection, const std::string& line) {
    HINTERNET command = nullptr;
    // The data handle is not used; only the control reply matters, and it is fetched right after
    // on the same thread.
    FtpCommandA(connection, FALSE, FTP_TRANSFER_TYPE_ASCII, line.c_str(), 0, &command);
    return LastReply();
}

// The watchdog's half of a device command: its own copy of everything it uses, so that the
// caller may give up on it and go on.
struct WatchdogExchange {
    std::shared_ptr<DeviceLink> link;
    std::shared_ptr<RunLog> log;
    std::string line;
    std::string reply; // read by the caller only after the thread ended
};

} // namespace

std::string vxfarsend::LastReply() {
    char buffer[kReplyCapacity];
    DWORD length = kReplyCapacity;
    DWORD error = 0;
    // On failure, for example a reply longer than the buffer, the result is empty.
    if (!InternetGetLastResponseInfoA(&error, buffer, &length))
        return {};
    return std::string(buffer, length);
}

int SendDeviceCommand(RunContext& run, std::string_view word, std::string& reply) {
    const std::string line = "EXCM " + std::string(word);
    run.Log(line);

    auto exchange = std::make_shared<WatchdogExchange>(WatchdogExchange{run.link, run.log, line, {}});
    auto watchdog = win32::ThreadHandle::Start([exchange] {
        exchange->reply = Exchange(exchange->link->connection.load(), exchange->line);
        exchange->log->Write(exchange->reply);
        // Fewer than 3 characters cannot hold a reply code, so the thread reports failure.
        return exchange->reply.size() < kShortestReply ? 1u : 0u;
    });
    const std::chrono::milliseconds limit = run.services->Scaled(kDeviceCommandLimit);
    const bool ended = watchdog && watchdog->Wait(limit);
    // The reply is copied out only when the thread ended; after a timeout the thread may still be
    // writing it.
    if (!ended || watchdog->ExitCode() != 0) {
        if (ended)
            reply = exchange->reply;
        if (!watchdog)
            run.failure = line + ": no thread could be started to send it";
        else if (!ended)
            run.failure = NoAnswerContext(line, limit.count());
        else
            run.failure = AnsweredContext(line, reply);
        run.Box("FTP error : " + line, "Error", kBoxError);
        return -1;
    }

    // The command goes to the device a second time, now on this thread, so the reply read here
    // belongs to this thread's own call.
    reply = Exchange(run.link->connection.load(), line);
    run.Log(reply);
    return static_cast<int>(reply.size());
}

int SendFtpCommand(RunContext& run, std::string_view line, std::string& reply) {
    const std::string command(line);
    run.Log(command);
    reply = Exchange(run.link->connection.load(), command);
    run.Log(reply);
    return static_cast<int>(reply.size());
}

void GoToRoot(RunContext& run) {
    std::string reply;
    int steps = 0;
    do {
        SendFtpCommand(run, "CDUP", reply);
    } while (ReplyHasCode(reply, "200") && ++steps < kMostCdupSteps);
    if (steps == kMostCdupSteps)
        run.Log("CDUP still answered 200 after " + std::to_string(kMostCdupSteps) +
                " steps; going on with PWD");
    SendFtpCommand(run, "PWD", reply);
    if (!ReplyHasCode(reply, "257"))
        run.Box("EROOR:CD to Root", "Error", kBoxError);
}

bool SendApplyCommandDetached(RunContext& run) {
    auto link = run.link;
    auto apply = win32::ThreadHandle::Start([link] {
        Exchange(link->connection.load(), "EXCM u_soft");
        return 1u;
    });
    if (!apply)
        return false;
    // The wait's result is ignored, so an apply that timed out still counts as sent.
    apply->Wait(run.services->Scaled(kApplyLimit));
    return true;
}
