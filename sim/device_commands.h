#pragma once

#include "sim/fault_table.h"
#include "sim/ftp_reply.h"
#include "sim/simulated_device.h"

#include <QByteArray>

namespace vxsim {

// How far one connection has come in opening the update command mode with the three words.
enum class CommandMode { Closed, AfterFirstWord, AfterSecondWord, Open };

// The answer to one "EXCM" word, and whether the device restarts once it has gone out.
struct DeviceAnswer {
    FtpReply reply;
    bool restartAfterReply = false;
};

// Answers the device words ("EXCM " and a word) of one connection.
class DeviceCommands {
public:
    DeviceCommands(SimulatedDevice& device, const FaultTable& faults) : device_(device), faults_(faults) {}

    DeviceAnswer Answer(const QByteArray& word);
    CommandMode Mode() const { return mode_; }

private:
    FtpReply AnswerUnlocking(const QByteArray& word);
    FtpReply AnswerInCommandMode(const QByteArray& word, bool* restart);

    SimulatedDevice& device_;
    const FaultTable& faults_;
    CommandMode mode_ = CommandMode::Closed;
};

} // namespace vxsim
