#pragma once

#include <string>

namespace vxfarsend {

// Moves one update file between the update folder and its parking folder: copies it over any file of
// that name in `destinationFolder`, then deletes the source. False when either step failed; a failed
// copy leaves the source in place, a failed delete leaves the file in both folders.
bool MoveUpdateFile(const std::string& sourceFolder, const std::string& destinationFolder,
                    const std::string& name);

} // namespace vxfarsend
