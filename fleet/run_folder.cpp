/*
 * Prepares fleet/ADDRESS under the updater folder for one run. It creates the folder along with
 * UPDATEFILES, copies the settings file only if the run folder has none yet, links the parameter
 * file and HELP, and links each shared update file anew. The steps stop at the first failure,
 * which sets `error` with the path concerned and returns nullopt.
 */
#include "fleet/run_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fleet {
namespace {

const QString kSettingsFile = QStringLiteral("VXFarsend.ini");
const QString kParameterFile = QStringLiteral("VXFarsend.prm");
const QString kUpdateFolder = QStringLiteral("UPDATEFILES");
const QString kHelpFolder = QStringLiteral("HELP");

// A link at `link` to `target`, replacing an older link; nothing when the target is missing.
bool LinkTo(const QString& target, const QString& link, QString& error) {
    // Only an old symbolic link is removed. A regular file at `link` stays, and then QFile::link
    // fails. When the target is gone, the old link is still removed, so the run no longer sees it.
    if (QFileInfo(link).isSymLink() && !QFile::remove(link)) {
        error = "cannot replace " + link;
        return false;
    }
    if (!QFileInfo::exists(target))
        return true;
    if (!QFile::link(target, link)) {
        error = "cannot link " + link + " to " + target;
        return false;
    }
    return true;
}

bool LinkUpdateFiles(const QDir& shared, const QDir& own, QString& error) {
    // QDir::System is included so that links whose target is gone are listed too. Only links are
    // removed; regular files in the run's folder stay.
    for (const QFileInfo& old : own.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (old.isSymLink() && !QFile::remove(old.filePath())) {
            error = "cannot replace " + old.filePath();
            return false;
        }
    }
    // Files only: NotUp/ holds what the administrator parked, and Temp/ is each run's own.
    for (const QFileInfo& file : shared.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!LinkTo(file.absoluteFilePath(), own.filePath(file.fileName()), error))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> PrepareRunFolder(const QString& updaterFolder, const QString& address,
                                        QString& error) {
    const QDir updater(updaterFolder);
    const QString folder = updater.absoluteFilePath("fleet/" + address);
    // mkpath creates fleet/ADDRESS as well and also succeeds when the folders already exist.
    if (!QDir().mkpath(folder + "/" + kUpdateFolder)) {
        error = "cannot create " + folder;
        return std::nullopt;
    }
    const QDir run(folder);
    const QString settings = run.filePath(kSettingsFile);
    if (!QFileInfo::exists(settings) && QFileInfo::exists(updater.filePath(kSettingsFile)) &&
        !QFile::copy(updater.filePath(kSettingsFile), settings)) {
        error = "cannot copy the settings file to " + folder;
        return std::nullopt;
    }
    if (!LinkTo(updater.absoluteFilePath(kParameterFile), run.filePath(kParameterFile), error) ||
        !LinkTo(updater.absoluteFilePath(kHelpFolder), run.filePath(kHelpFolder), error) ||
        !LinkUpdateFiles(QDir(updater.filePath(kUpdateFolder)), QDir(run.filePath(kUpdateFolder)), error))
        return std::nullopt;
    return folder;
}

} // namespace fleet
