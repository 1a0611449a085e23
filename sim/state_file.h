#pragma once

#include <QJsonObject>
#include <QString>

namespace vxsim {

// Replaces `path` with `state` as indented JSON in one step, so a reader never sees half a file.
// Returns false (and says why on standard error) when it cannot be written.
bool WriteStateFile(const QString& path, const QJsonObject& state);

} // namespace vxsim
