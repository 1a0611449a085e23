#pragma once

#include "sim/categories.h"
#include "sim/fault_table.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <vector>

namespace vxsim {

// What "u_soft" did with the files waiting in UpdateBx.
struct ApplyOutcome {
    bool applied = false;
    bool restart = false; // a firmware image was applied: the device restarts
    QString reason;       // why nothing was applied
};

// What the device knows and remembers: its identity, the selected category, the files waiting in
// UpdateBx, what it applied, and every command line it received. Every change is written to the
// state file (when there is one) before the caller answers the command that caused it.
class SimulatedDevice {
public:
    SimulatedDevice(QByteArray identity, const FaultTable& faults, QString stateFile);

    void SetPorts(int ftpPort, int imagePort);

    // The identity as "r_inf" shows it (faults applied).
    QByteArray ReportedIdentity() const;

    // Adds a command line and the reply code sent for it (0: none) to the transcript, and writes
    // the state file with every change made while handling it.
    void RecordCommand(int connection, const QByteArray& line, int replyCode);

    void CountConnection(bool refused);
    void CountClosedConnection();

    // These changes reach the state file with the command that made them (RecordCommand).
    void Select(const Category& category);
    // Numbers the STOR commands the device receives, from 1, over all connections.
    int NextStorNumber() { return ++stors_; }
    void Store(const QByteArray& name, const QByteArray& bytes);
    // Applies every file waiting in UpdateBx, all or none. With nothing stored since the last
    // apply, the answer is that apply's again: the updater sends every word twice and judges the
    // second answer.
    ApplyOutcome ApplyStored();

    void BeginRestart();
    void EndRestart();

private:
    struct StoredFile {
        QByteArray name;
        QByteArray bytes;
    };

    ApplyOutcome ApplyBatch();
    ApplyOutcome Reject(const QString& category, const QByteArray& name, const QString& reason);
    void Save();

    QByteArray identity_;
    const FaultTable& faults_;
    QString stateFile_;
    int ftpPort_ = 0;
    int imagePort_ = 0;
    const Category* selected_ = nullptr;
    std::vector<StoredFile> stored_;
    ApplyOutcome lastApply_;
    QMap<QString, QJsonArray> applied_;
    QJsonArray rejected_;
    QJsonArray commands_;
    int restarts_ = 0;
    bool restarting_ = false;
    int accepted_ = 0;
    int refused_ = 0;
    int open_ = 0;
    int stors_ = 0;
};

} // namespace vxsim
