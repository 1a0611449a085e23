#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace vxfarsend {

// The thirteen update categories in the order the window searches and lists them.
enum class CatalogCategory {
    CPU,
    K_FPGA,
    R_FPGA,
    WEB0,
    WEB1,
    CURSOR,
    ICON,
    SHADING,
    GAMMA,
    SCENE,
    LOGO,
    SIP,
    FONT
};
inline constexpr std::size_t kCatalogCategoryCount = 13;

struct CatalogCategoryRule {
    CatalogCategory category;
    // Wildcards matched by the folder search without regard to case, searched in this order.
    std::span<const std::string_view> patterns;
    // Names beginning with these letters (compared with case) are left out; empty leaves none out.
    std::string_view excludedPrefix;
    // Takes only the first qualifying match.
    bool singleFile;
    // The row shown when nothing is taken.
    std::string_view nothingFoundRow;
};

// Every category's rule, in category order.
const std::array<CatalogCategoryRule, kCatalogCategoryCount>& CatalogCategoryRules();

inline const CatalogCategoryRule& RuleOf(CatalogCategory category) {
    return CatalogCategoryRules()[static_cast<std::size_t>(category)];
}

} // namespace vxfarsend
