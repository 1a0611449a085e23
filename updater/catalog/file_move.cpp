/*
 * Moves a file between folders by copying it over any file of that name, then deleting the source,
 * and tries the delete only after the copy reported no error.
 */
#include "updater/catalog/file_move.h"

#include "platform/vcl/sysutils.h"

#include <filesystem>
#include <system_error>

namespace vxfarsend {

bool MoveUpdateFile(const std::string& sourceFolder, const std::string& destinationFolder,
                    const std::string& name) {
    const std::string source = sourceFolder + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(source, destinationFolder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        return false;
    }
    return vcl::DeleteFile(source);
}

} // namespace vxfarsend
