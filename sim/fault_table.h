#pragma once

#include <QMultiMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace vxsim {

// Misbehaviour that the device shows on demand (`--fault NAME[=ARG]`, repeatable).
enum class Fault {
    // command device
    RefuseUnlock,        // "g_lqlxj" answered 500
    AcceptCtarvo,        // "c_tarvo" answered 200
    Silent,              // =WORD: the device word WORD is never answered
    ShortReply,          // =WORD: the device word WORD is answered with fewer than three characters
    CloseBeforeStor,     // =N: the control connection closes when the N-th STOR arrives
    CloseDuringStor,     // =N: both connections close in the middle of the N-th STOR's data
    FailStor,            // =N: the N-th STOR ends with 451 and nothing is stored
    RefuseCwdUpdateBx,   // "CWD UpdateBx" answered 550
    CdupAlways200,       // "CDUP" answered 200 even at the root
    PwdWithout257,       // "PWD" answered 550
    ForeignIdentity,     // "r_inf" holds no "VX"
    Camera0200,          // camera-head code "0200"
    CameraUnknown,       // camera-head code "0300"
    RestartOtherVersion, // after a firmware restart the old version is reported
    StayAway,            // after a firmware restart the device never listens again
    RefuseConnections,   // =N: the first N connections get 421 and are closed
    // image server
    ShuffleFragments,
    DuplicateFragments,
    DropFragments,
    InterleaveFrames,
    OversizeTotal,
    ForeignType,
    ShortDatagrams,
    BadLength,
    CloseAfter, // =N: every TCP connection is closed after N frames
};

class FaultTable {
public:
    // Parses the `--fault` values; nullopt and `error` set for an unknown name or a bad argument.
    static std::optional<FaultTable> Parse(const QStringList& values, QString* error);
    // The fault list for `--help`.
    static QString HelpText();

    bool Has(Fault fault) const { return arguments_.contains(fault); }
    // The N of a counted fault; 0 when the fault is not set.
    int Count(Fault fault) const;
    // Whether a counted fault that names the N-th event (the N-th STOR) is set for `n`; the
    // fault may be given several times.
    bool HasCount(Fault fault, int n) const;
    // Whether a word fault (silent, short-reply) is set for `word`.
    bool HasWord(Fault fault, const QString& word) const;

private:
    QMultiMap<Fault, QString> arguments_;
};

} // namespace vxsim
