#pragma once

#include "platform/posix/owned_fd.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::wininet::testing {

// What the peer does with a data connection at a step.
enum class DataAction {
    None,
    // Listens on a port of its own and writes it where the reply says "{port}" (a number) or "{pasv}"
    // (h1,h2,h3,h4,p1,p2).
    Listen,
    // Connects to the address of the PORT line just received.
    ConnectToPort,
    // The same from 127.0.0.2, a host other than the control connection's.
    ConnectToPortFromElsewhere,
    // After the reply, reads the data connection to its end into Received().
    Receive,
    // After the reply, closes the data connection without reading it.
    DropData,
    // After the reply, keeps the data connection open without reading it, so the sender stalls.
    HoldData,
    // Closes the control connection instead of replying.
    HangUp,
};

struct Step {
    // Sent as it stands, CR LF included; an empty reply is never sent, so the client waits.
    std::string reply;
    DataAction data = DataAction::None;
    // Sent right after the previous step instead of in answer to a line (a greeting, a final transfer reply).
    bool unprompted = false;
};

// A one-connection FTP server on 127.0.0.1 that answers from a script and keeps every line it got, so a test
// can compare the exact transcript. After the last step it keeps reading lines without answering.
class ScriptedFtpPeer {
public:
    explicit ScriptedFtpPeer(std::vector<Step> script);
    ~ScriptedFtpPeer();
    ScriptedFtpPeer(const ScriptedFtpPeer&) = delete;
    ScriptedFtpPeer& operator=(const ScriptedFtpPeer&) = delete;

    int Port() const { return port_; }
    // Waits until the peer has got `count` lines (or its connection ended); the lines so far.
    std::vector<std::string> WaitForLines(std::size_t count);
    // Waits until the client has closed the connection; every line received.
    std::vector<std::string> Transcript();
    std::string Received();

private:
    void Serve();
    void RunStep(const Step& step, const std::string& line);
    void SendReply(const std::string& reply);
    bool ReadLine(std::string& line);
    void ReceiveData();

    posix::OwnedFd listener_;
    int port_ = 0;
    posix::OwnedFd control_;
    posix::OwnedFd dataListener_;
    posix::OwnedFd data_;
    std::vector<Step> script_;
    std::string buffer_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string received_;
    bool ended_ = false;
    std::thread thread_;
};

} // namespace vx::wininet::testing
