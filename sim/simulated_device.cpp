/*
 * Holds the simulated device's state as the FTP side changes it. Uploads collect in stored_ until
 * ApplyStored checks them and commits them as one batch, and a restart resets the selection and
 * pending files. Counters and the command transcript keep accumulating. Most changes call Save,
 * which rewrites the whole state file as one JSON snapshot; Select and Store do not, and their
 * changes reach the file with the next RecordCommand.
 */
#include "sim/simulated_device.h"

#include "sim/identity.h"
#include "sim/state_file.h"
#include "sim/upload_package.h"

#include <QCryptographicHash>

namespace vxsim {

namespace {

QString Sha256(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool IsFirmwareName(const QByteArray& name) {
    return name.toLower().endsWith(".cpu");
}

ApplyOutcome NothingApplied() {
    return {false, false, QStringLiteral("nothing stored in UpdateBx")};
}

} // namespace

SimulatedDevice::SimulatedDevice(QByteArray identity, const FaultTable& faults, QString stateFile)
    : identity_(std::move(identity)), faults_(faults), stateFile_(std::move(stateFile)),
      lastApply_(NothingApplied()) {}

void SimulatedDevice::SetPorts(int ftpPort, int imagePort) {
    ftpPort_ = ftpPort;
    imagePort_ = imagePort;
    Save();
}

QByteArray SimulatedDevice::ReportedIdentity() const {
    QByteArray identity = identity_;
    // Faults stack in this order: CameraUnknown overrides Camera0200, and ForeignIdentity then
    // turns every "VX" into "QZ".
    if (faults_.Has(Fault::Camera0200))
        identity = WithCameraCode(identity, "0200");
    if (faults_.Has(Fault::CameraUnknown))
        identity = WithCameraCode(identity, "0300");
    if (faults_.Has(Fault::ForeignIdentity))
        identity.replace("VX", "QZ");
    return identity;
}

void SimulatedDevice::RecordCommand(int connection, const QByteArray& line, int replyCode) {
    commands_.append(
        QJsonObject{{"connection", connection}, {"line", QString::fromLatin1(line)}, {"reply", replyCode}});
    Save();
}

void SimulatedDevice::CountConnection(bool refused) {
    // Only accepted connections raise open_, which CountClosedConnection lowers again.
    ++(refused ? refused_ : accepted_);
    if (!refused)
        ++open_;
    Save();
}

void SimulatedDevice::CountClosedConnection() {
    --open_;
    Save();
}

void SimulatedDevice::Select(const Category& category) {
    // Only the pointer is kept, so the Category must outlive the selection; BeginRestart clears
    // it.
    selected_ = &category;
}

void SimulatedDevice::Store(const QByteArray& name, const QByteArray& bytes) {
    const auto same = std::find_if(stored_.begin(), stored_.end(),
                                   [&](const StoredFile& file) { return file.name == name; });
    // Storing a name again replaces its bytes and keeps its original place in the batch.
    if (same != stored_.end())
        same->bytes = bytes;
    else
        stored_.push_back({name, bytes});
}

ApplyOutcome SimulatedDevice::ApplyStored() {
    if (stored_.empty())
        return {lastApply_.applied, false, lastApply_.reason};
    lastApply_ = ApplyBatch();
    return lastApply_;
}

ApplyOutcome SimulatedDevice::ApplyBatch() {
    std::vector<std::pair<QString, QJsonObject>> entries;
    QByteArray firmwareVersion;
    // This loop only collects entries; nothing is committed until every file has passed, so one
    // bad file rejects the whole batch.
    for (const StoredFile& file : stored_) {
        if (IsFirmwareName(file.name)) {
            // With several firmware files, the last one's version is the one applied.
            firmwareVersion = FirmwareVersion(file.bytes);
            if (firmwareVersion.isEmpty())
                return Reject(CpuCategory().name, file.name, QStringLiteral("no version at offset 21"));
            entries.emplace_back(CpuCategory().name,
                                 QJsonObject{{"name", QString::fromLatin1(file.name)},
                                             {"version", QString::fromLatin1(firmwareVersion)},
                                             {"length", file.bytes.size()},
                                             {"sha256", Sha256(file.bytes)}});
            continue;
        }
        if (selected_ == nullptr)
            return Reject(QString(), file.name, QStringLiteral("no category selected"));
        // Non-firmware files are checked against the selected category's code, so a category must
        // be chosen before they can be applied.
        const auto checked = CheckPackage(file.bytes, file.name, selected_->code);
        if (const auto* fault = std::get_if<PackageFault>(&checked))
            return Reject(selected_->name, file.name, fault->reason);
        const auto& header = std::get<PackageHeader>(checked);
        entries.emplace_back(selected_->name,
                             QJsonObject{{"name", QString::fromLatin1(file.name)},
                                         {"headerName", QString::fromLatin1(header.name)},
                                         {"length", static_cast<qint64>(header.length)},
                                         {"code", static_cast<qint64>(header.code)},
                                         {"sha256", Sha256(QByteArrayView(file.bytes).sliced(32))}});
    }
    for (const auto& [category, entry] : entries)
        applied_[category].append(entry);
    stored_.clear();
    // With the RestartOtherVersion fault the identity keeps its old version, although the outcome
    // still asks for a restart.
    if (!firmwareVersion.isEmpty() && !faults_.Has(Fault::RestartOtherVersion))
        identity_ = WithVersion(identity_, firmwareVersion);
    return {true, !firmwareVersion.isEmpty(), QString()};
}

ApplyOutcome SimulatedDevice::Reject(const QString& category, const QByteArray& name, const QString& reason) {
    rejected_.append(
        QJsonObject{{"category", category}, {"name", QString::fromLatin1(name)}, {"reason", reason}});
    // A rejection also discards every other file waiting in the batch.
    stored_.clear();
    return {false, false, QString::fromLatin1(name) + ": " + reason};
}

void SimulatedDevice::BeginRestart() {
    restarting_ = true;
    ++restarts_;
    selected_ = nullptr;
    stored_.clear();
    // After a restart, the next apply with nothing stored answers with NothingApplied again.
    lastApply_ = NothingApplied();
    Save();
}

void SimulatedDevice::EndRestart() {
    restarting_ = false;
    Save();
}

void SimulatedDevice::Save() {
    // Without a state file nothing is written, but the in-memory state still changes.
    if (stateFile_.isEmpty())
        return;
    QJsonArray stored;
    for (const StoredFile& file : stored_)
        stored.append(QJsonObject{{"name", QString::fromLatin1(file.name)},
                                  {"size", file.bytes.size()},
                                  {"sha256", Sha256(file.bytes)}});
    QJsonObject categories;
    for (auto it = applied_.begin(); it != applied_.end(); ++it)
        categories[it.key()] = it.value();
    // The file shows the reported identity, so identity faults are visible to its readers.
    const QByteArray identity = ReportedIdentity();
    WriteStateFile(
        stateFile_,
        QJsonObject{
            {"ftpPort", ftpPort_},
            {"imagePort", imagePort_},
            {"identity", QString::fromLatin1(identity)},
            {"version", QString::fromLatin1(IdentityVersion(identity))},
            {"restarts", restarts_},
            {"restarting", restarting_},
            {"selectedCategory", selected_ ? QString::fromLatin1(selected_->name) : QString()},
            {"connections", QJsonObject{{"accepted", accepted_}, {"refused", refused_}, {"open", open_}}},
            {"commands", commands_},
            {"stored", stored},
            {"categories", categories},
            {"rejected", rejected_},
        });
}

} // namespace vxsim
