#pragma once

#include "updater/catalog/catalog_category.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vxfarsend {

struct CatalogFile {
    std::string name; // name only, no folder
    std::uint64_t size;
};

// What one scan of a folder took, kept until the next scan. A single-file category's `FoundName` is its
// only entry; a multi-file category's `FoundNames` are its entries in list order. The tables hold every
// file found, however many.
struct CatalogScan {
    std::array<std::vector<CatalogFile>, kCatalogCategoryCount> found;

    const std::vector<CatalogFile>& Found(CatalogCategory category) const {
        return found[static_cast<std::size_t>(category)];
    }
    std::size_t FoundCount(CatalogCategory category) const { return Found(category).size(); }
    std::size_t TotalFiles() const;
    std::uint64_t TotalBytes() const;
};

// Searches `folder` (not its subfolders) category by category; a folder that does not exist gives an
// empty scan.
CatalogScan ScanCatalogFolder(const std::string& folder);

} // namespace vxfarsend
