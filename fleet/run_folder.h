#pragma once

#include <QString>
#include <optional>

namespace fleet {

// Makes `fleet/ADDRESS/` under the updater folder ready for one run and returns its path: the
// device's own settings file (a copy of the updater folder's one, made once and kept across
// fleet runs), links to the parameter file and HELP/, and an UPDATEFILES/ of links to the shared
// update files, made anew each time so that it follows the shared folder. The run's log, its
// backup and the staging folder Temp/ stay the device's own. Nullopt and `error` on failure.
std::optional<QString> PrepareRunFolder(const QString& updaterFolder, const QString& address, QString& error);

} // namespace fleet
