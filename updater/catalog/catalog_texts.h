#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxfarsend {

// The title label's text before the totals are known.
inline constexpr std::string_view kCatalogTitleStart = "List Of Update Files : Total ";

// Thousands of bytes, rounded up: 0 gives 0, 1 to 1000 give 1, 1001 gives 2.
std::uint64_t KbyteCount(std::uint64_t bytes);

// "name (N Kbyte)".
std::string CatalogRowText(std::string_view name, std::uint64_t bytes);

// "N files", the count label of a multi-file category that took files.
std::string CatalogCountText(std::size_t files);

// The title label after a scan.
std::string CatalogTitleText(std::size_t totalFiles, std::uint64_t totalBytes);

} // namespace vxfarsend
