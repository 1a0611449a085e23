/*
 * Builds the window's row, count and title texts, with sizes in Kbyte rounded up.
 */
#include "updater/catalog/catalog_texts.h"

namespace vxfarsend {

std::uint64_t KbyteCount(std::uint64_t bytes) {
    return bytes / 1000 + (bytes % 1000 != 0 ? 1 : 0);
}

std::string CatalogRowText(std::string_view name, std::uint64_t bytes) {
    std::string text(name);
    text += " (";
    text += std::to_string(KbyteCount(bytes));
    text += " Kbyte)";
    return text;
}

std::string CatalogCountText(std::size_t files) {
    return std::to_string(files) + " files";
}

// For 3 files of 2500 bytes: the start text, one more space, "3Files", three spaces, then "(3
// Kbyte)".
std::string CatalogTitleText(std::size_t totalFiles, std::uint64_t totalBytes) {
    std::string text(kCatalogTitleStart);
    text += " ";
    text += std::to_string(totalFiles);
    text += "Files  ";
    text += " (";
    text += std::to_string(KbyteCount(totalBytes));
    text += " Kbyte)";
    return text;
}

} // namespace vxfarsend
