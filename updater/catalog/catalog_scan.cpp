/*
 * Searches a folder once per category rule and adds up what it took. A category's files appear in
 * pattern order, then in the order the search returned them.
 */
#include "updater/catalog/catalog_scan.h"

#include "platform/vcl/sysutils.h"

namespace vxfarsend {

std::size_t CatalogScan::TotalFiles() const {
    std::size_t total = 0;
    for (const auto& files : found) {
        total += files.size();
    }
    return total;
}

std::uint64_t CatalogScan::TotalBytes() const {
    std::uint64_t total = 0;
    for (const auto& files : found) {
        for (const CatalogFile& file : files) {
            total += file.size;
        }
    }
    return total;
}

namespace {

void TakeMatches(const std::string& folder, const CatalogCategoryRule& rule,
                 std::vector<CatalogFile>& found) {
    for (std::string_view pattern : rule.patterns) {
        vcl::TSearchRec record;
        // The loop runs while the search reports a match with 0; FindClose follows each pattern's
        // search.
        for (int result = vcl::FindFirst(folder + "/" + std::string(pattern), vcl::faAnyFile, record);
             result == 0; result = vcl::FindNext(record)) {
            // Excluded names are skipped before anything is taken, so a single-file category takes
            // the first name that is not excluded.
            if (!rule.excludedPrefix.empty() && record.Name.starts_with(rule.excludedPrefix)) {
                continue;
            }
            found.push_back({record.Name, static_cast<std::uint64_t>(record.Size)});
            if (rule.singleFile) {
                break;
            }
        }
        vcl::FindClose(record);
        // A single-file category that took a file searches no further patterns; in any other case
        // the next pattern's matches are appended.
        if (rule.singleFile && !found.empty()) {
            return;
        }
    }
}

} // namespace

CatalogScan ScanCatalogFolder(const std::string& folder) {
    CatalogScan scan;
    for (const CatalogCategoryRule& rule : CatalogCategoryRules()) {
        TakeMatches(folder, rule, scan.found[static_cast<std::size_t>(rule.category)]);
    }
    return scan;
}

} // namespace vxfarsend
