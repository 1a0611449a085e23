/*
 * Turns the repeatable `--fault` values into a table of active misbehaviours and answers queries
 * about it. The `kFaults` array is the single source for names, argument kinds and help lines.
 * `Parse` looks each value up there, checks its argument against the entry's kind and stores it
 * under the `Fault`. `HelpText` renders the same array, and the session and server code ask `Has`,
 * `Count`, `HasCount` and `HasWord` about the stored arguments.
 */
#include "sim/fault_table.h"

#include <algorithm>
#include <array>

namespace vxsim {

namespace {

// The kind decides both what `Parse` accepts after '=' and which suffix (`=N`, `=WORD` or none)
// `HelpText` shows.
enum class Argument { None, Count, Word };

struct FaultInfo {
    Fault fault;
    const char* name;
    Argument argument;
    const char* help;
};

// Entry order is the order of the help listing. Names are matched exactly and case-sensitively, so
// "Silent" is an unknown fault.
constexpr std::array kFaults = {
    FaultInfo{Fault::RefuseUnlock, "refuse-g_lqlxj", Argument::None, "answer \"g_lqlxj\" with 500"},
    FaultInfo{Fault::AcceptCtarvo, "accept-c_tarvo", Argument::None, "answer \"c_tarvo\" with 200"},
    FaultInfo{Fault::Silent, "silent", Argument::Word, "never answer the device word WORD"},
    FaultInfo{Fault::ShortReply, "short-reply", Argument::Word, "answer the device word WORD with \"2\""},
    FaultInfo{Fault::CloseBeforeStor, "close-before-stor", Argument::Count,
              "close the control connection when the N-th STOR arrives"},
    FaultInfo{Fault::CloseDuringStor, "close-during-stor", Argument::Count,
              "close both connections in the middle of the N-th STOR's data"},
    FaultInfo{Fault::FailStor, "fail-stor", Argument::Count, "end the N-th STOR with 451, storing nothing"},
    FaultInfo{Fault::RefuseCwdUpdateBx, "refuse-cwd-updatebx", Argument::None,
              "answer \"CWD UpdateBx\" with 550"},
    FaultInfo{Fault::CdupAlways200, "cdup-always-200", Argument::None,
              "answer CDUP with 200 even at the root"},
    FaultInfo{Fault::PwdWithout257, "pwd-without-257", Argument::None, "answer PWD with 550"},
    FaultInfo{Fault::ForeignIdentity, "foreign-identity", Argument::None, "an identity without \"VX\""},
    FaultInfo{Fault::Camera0200, "camera-0200", Argument::None, "camera-head code 0200"},
    FaultInfo{Fault::CameraUnknown, "camera-unknown", Argument::None, "camera-head code 0300"},
    FaultInfo{Fault::RestartOtherVersion, "restart-other-version", Argument::None,
              "keep the old firmware version after a restart"},
    FaultInfo{Fault::StayAway, "stay-away", Argument::None, "never come back after a firmware restart"},
    FaultInfo{Fault::RefuseConnections, "refuse-connections", Argument::Count,
              "answer the first N connections with 421 and close them"},
    FaultInfo{Fault::ShuffleFragments, "shuffle-fragments", Argument::None,
              "send each frame's fragments in shuffled order"},
    FaultInfo{Fault::DuplicateFragments, "duplicate-fragments", Argument::None,
              "send every third fragment twice"},
    FaultInfo{Fault::DropFragments, "drop-fragments", Argument::None,
              "leave out the last fragment of every fifth frame"},
    FaultInfo{Fault::InterleaveFrames, "interleave-frames", Argument::None,
              "interleave the fragments of each pair of frames"},
    FaultInfo{Fault::OversizeTotal, "oversize-total", Argument::None,
              "add a packet with totalSize 5242881 to every frame"},
    FaultInfo{Fault::ForeignType, "foreign-type", Argument::None, "add a packet of type 2 to every frame"},
    FaultInfo{Fault::ShortDatagrams, "short-datagrams", Argument::None,
              "add datagrams of 1000 and 0 bytes to every multicast frame"},
    FaultInfo{Fault::BadLength, "bad-length", Argument::None,
              "add packets with length 4 and 1400 after every frame"},
    FaultInfo{Fault::CloseAfter, "close-after", Argument::Count,
              "close every TCP image connection after N frames"},
};

} // namespace

std::optional<FaultTable> FaultTable::Parse(const QStringList& values, QString* error) {
    FaultTable table;
    for (const QString& value : values) {
        // Only the first '=' splits the value: "silent=A=B" gives the name "silent" and the
        // argument "A=B". Without any '=' the argument is empty.
        const QString name = value.section('=', 0, 0);
        const bool hasArgument = value.contains('=');
        const QString argument = value.section('=', 1);
        const auto info = std::find_if(kFaults.begin(), kFaults.end(), [&](const FaultInfo& entry) {
            return name == QLatin1String(entry.name);
        });
        if (info == kFaults.end()) {
            *error = QStringLiteral("unknown fault \"%1\"").arg(name);
            return std::nullopt;
        }
        bool valid = true;
        switch (info->argument) {
        case Argument::None:
            // This checks that an '=' is present, not that the argument has text, so "stay-away="
            // is rejected even though its argument is empty.
            valid = !hasArgument;
            break;
        case Argument::Count:
            // `toInt` yields 0 for text that is not a number, so "x", an empty argument, "0" and
            // negative numbers all fail; "close-after=3" passes with 3.
            valid = argument.toInt() > 0;
            break;
        case Argument::Word:
            valid = !argument.isEmpty();
            break;
        }
        // With several values, the first invalid one ends parsing; nothing parsed so far is
        // returned.
        if (!valid) {
            *error = QStringLiteral("fault \"%1\" takes %2")
                         .arg(name, info->argument == Argument::None    ? "no argument"
                                    : info->argument == Argument::Count ? "a count above 0 (NAME=N)"
                                                                        : "a word (NAME=WORD)");
            return std::nullopt;
        }
        // The multimap keeps repeats, so "fail-stor=2" and "fail-stor=5" both stay stored.
        // Argument-less faults are stored with an empty string, and that is enough for `Has`.
        table.arguments_.insert(info->fault, argument);
    }
    return table;
}

QString FaultTable::HelpText() {
    QString text = QStringLiteral("Faults (--fault NAME, repeatable):\n");
    for (const FaultInfo& info : kFaults) {
        QString name = QLatin1String(info.name);
        if (info.argument == Argument::Count)
            name += "=N";
        if (info.argument == Argument::Word)
            name += "=WORD";
        // A field width of -24 pads the name on the right to 24 characters so the help texts line
        // up. Longer names are not cut.
        text += QStringLiteral("  %1%2\n").arg(name, -24).arg(QLatin1String(info.help));
    }
    return text;
}

int FaultTable::Count(Fault fault) const {
    // An unset fault yields a default empty string, which converts to 0.
    return arguments_.value(fault).toInt();
}

bool FaultTable::HasCount(Fault fault, int n) const {
    // Any one of the repeated values may match. "fail-stor=2 --fault fail-stor=5" is true for n =
    // 2 and n = 5 and false for every other n.
    const QStringList values = arguments_.values(fault);
    return std::any_of(values.begin(), values.end(),
                       [n](const QString& value) { return value.toInt() == n; });
}

bool FaultTable::HasWord(Fault fault, const QString& word) const {
    // The word comparison is exact and case-sensitive.
    return arguments_.values(fault).contains(word);
}

} // namespace vxsim
