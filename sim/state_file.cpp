/*
 * Writes a JSON object to a file through QSaveFile, whose commit replaces the target only after
 * the whole write has succeeded.
 */
#include "sim/state_file.h"

#include <QJsonDocument>
#include <QSaveFile>
#include <cstdio>

namespace vxsim {

bool WriteStateFile(const QString& path, const QJsonObject& state) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(state).toJson()) >= 0 && file.commit())
        return true;
    std::fprintf(stderr, "vxdevice: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

} // namespace vxsim
