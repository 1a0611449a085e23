/*
 * Turns a scan into the rows of the window's twelve lists, and turns selected rows back into the
 * names of files to move. Each list draws on one or two categories, and each category gives its
 * files or one placeholder row, so the same scan always yields the same row indexes.
 * CollectMoveNames relies on that to match the list boxes' selection to scan entries.
 */
#include "updater/catalog/catalog_lists.h"

#include "updater/catalog/catalog_texts.h"

#include <algorithm>

namespace vxfarsend {

namespace {

using enum CatalogCategory;
constexpr CatalogCategory kCpu[] = {CPU};
// FPGALIST shows K_FPGA's row first, then R_FPGA's; both categories are single-file, so the list
// has exactly two rows.
constexpr CatalogCategory kFpga[] = {K_FPGA, R_FPGA};
constexpr CatalogCategory kWeb0[] = {WEB0};
constexpr CatalogCategory kWeb1[] = {WEB1};
constexpr CatalogCategory kCursor[] = {CURSOR};
constexpr CatalogCategory kIcon[] = {ICON};
constexpr CatalogCategory kShading[] = {SHADING};
constexpr CatalogCategory kGamma[] = {GAMMA};
constexpr CatalogCategory kScene[] = {SCENE};
constexpr CatalogCategory kLogo[] = {LOGO};
constexpr CatalogCategory kSip[] = {SIP};
constexpr CatalogCategory kFont[] = {FONT};

void AddRows(const CatalogScan& scan, CatalogCategory category, std::vector<CatalogRow>& rows) {
    const auto& found = scan.Found(category);
    if (found.empty()) {
        // The placeholder keeps the category's place, so an empty category still takes one row.
        rows.push_back({std::string(RuleOf(category).nothingFoundRow), nullptr});
        return;
    }
    for (const CatalogFile& file : found) {
        // The row points into the scan's vector and stays valid only as long as that scan does.
        rows.push_back({CatalogRowText(file.name, file.size), &file});
    }
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    // r2.bin is both K_FPGA and R_FPGA, OEMtop.htm both WEB0 and WEB1: a second move of the same file
    // would find its source gone and report a failure.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

} // namespace

// Entries follow CatalogList order, which RuleOf depends on.
const std::array<CatalogListRule, kCatalogListCount>& CatalogListRules() {
    using enum CatalogList;
    // CPULIST is a sorted list, but it never holds more than one row.
    static const std::array<CatalogListRule, kCatalogListCount> rules{{
        {CPULIST, "CPULIST", "CPU", kCpu, true},
        {FPGALIST, "FPGALIST", "FPGA K/R", kFpga, true},
        {WEB0LIST, "WEB0LIST", "WEB0", kWeb0, true},
        {WEB1LIST, "WEB1LIST", "WEB1", kWeb1, true},
        {CURSORLIST, "CURSORLIST", "CURSOR", kCursor, true},
        {ICONLIST, "ICONLIST", "ICON", kIcon, true},
        {SHADINGLIST, "SHADINGLIST", "SHADING", kShading, true},
        {GAMMALIST, "GAMMALIST", "GAMMA", kGamma, true},
        {SCENELIST, "SCENELIST", "SCENE", kScene, true},
        {LOGOLIST, "LOGOLIST", "LOGO", kLogo, true},
        {SIPLIST, "SIPLIST", "SUPER IN POSITION", kSip, true},
        {FONTLIST, "FONTLIST", "FONT", kFont, false},
    }};
    return rules;
}

std::vector<CatalogRow> CatalogListRows(const CatalogScan& scan, CatalogList list) {
    std::vector<CatalogRow> rows;
    for (CatalogCategory category : RuleOf(list).categories) {
        AddRows(scan, category, rows);
    }
    return rows;
}

std::vector<std::string> CollectMoveNames(const CatalogScan& scan, const CatalogRowSelected& selected) {
    std::vector<std::string> names;
    for (const CatalogListRule& rule : CatalogListRules()) {
        // Rows are rebuilt from the same scan to get the row indexes the window filled its boxes
        // with.
        const std::vector<CatalogRow> rows = CatalogListRows(scan, rule.list);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (!selected(rule.list, row)) {
                continue;
            }
            if (rows[row].file != nullptr) {
                AddOnce(names, rows[row].file->name);
            } else if (rule.list == CatalogList::FPGALIST && row == 0 && rows[1].file != nullptr) {
                AddOnce(names, rows[1].file->name);
            }
        }
    }
    return names;
}

} // namespace vxfarsend
