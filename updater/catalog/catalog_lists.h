#pragma once

#include "updater/catalog/catalog_scan.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vxfarsend {

// The window's twelve list boxes; K_FPGA and R_FPGA share FPGALIST.
enum class CatalogList {
    CPULIST,
    FPGALIST,
    WEB0LIST,
    WEB1LIST,
    CURSORLIST,
    ICONLIST,
    SHADINGLIST,
    GAMMALIST,
    SCENELIST,
    LOGOLIST,
    SIPLIST,
    FONTLIST
};
inline constexpr std::size_t kCatalogListCount = 12;

struct CatalogListRule {
    CatalogList list;
    std::string_view name;    // component name
    std::string_view heading; // text above the list
    std::span<const CatalogCategory> categories;
    bool multiSelect;
};

// Every list's rule, in list order.
const std::array<CatalogListRule, kCatalogListCount>& CatalogListRules();

inline const CatalogListRule& RuleOf(CatalogList list) {
    return CatalogListRules()[static_cast<std::size_t>(list)];
}

struct CatalogRow {
    std::string text;
    const CatalogFile* file; // null on a nothing-found row
};

// The rows a list shows after `scan`. FPGALIST always has two: K_FPGA's, then R_FPGA's.
std::vector<CatalogRow> CatalogListRows(const CatalogScan& scan, CatalogList list);

using CatalogRowSelected = std::function<bool(CatalogList list, std::size_t row)>;

// The names of the selected files, list by list, each once, taken from `scan` and never from row texts.
// A selected K_FPGA placeholder row stands for the R_FPGA file beside it.
std::vector<std::string> CollectMoveNames(const CatalogScan& scan, const CatalogRowSelected& selected);

} // namespace vxfarsend
