/*
 * Holds each update category's search rule: which wildcards find its files, which name prefix is
 * left out, whether one file is enough, and the row shown when nothing is taken.
 */
#include "updater/catalog/catalog_category.h"

namespace vxfarsend {

namespace {

constexpr std::string_view kCpu[] = {"*.cpu"};
// K_FPGA uses this with the excluded prefix "R". The wildcard ignores case but the prefix does
// not, so R2.bin goes only to R_FPGA while r2.bin is taken by both.
constexpr std::string_view kAnyBin[] = {"*.bin"};
constexpr std::string_view kResizeBin[] = {"R*.bin"};
constexpr std::string_view kWeb0[] = {"oem*.htm", "oem*.gif", "oem*.jpg"};
// With the case-sensitive excluded prefix "oem", oemtop.htm stays out of WEB1, but OEMtop.htm is
// found by both WEB0 and WEB1.
constexpr std::string_view kWeb1[] = {"*.htm", "*.gif", "*.jpg", "*.cab", "*.jar"};
constexpr std::string_view kCursor[] = {"CUR*.bmp"};
constexpr std::string_view kIcon[] = {"ICON*.bmp"};
constexpr std::string_view kShading[] = {"*.sdt"};
constexpr std::string_view kGamma[] = {"*.tbl"};
constexpr std::string_view kScene[] = {"*.cst"};
constexpr std::string_view kLogo[] = {"LOGO.BMP"};
constexpr std::string_view kSip[] = {"SIPDT*.bmp"};
constexpr std::string_view kFont[] = {"*.orz"};

constexpr std::string_view kFileNone = "File None";

} // namespace

const std::array<CatalogCategoryRule, kCatalogCategoryCount>& CatalogCategoryRules() {
    using enum CatalogCategory;
    // Entries must stay in CatalogCategory order, since RuleOf indexes this array by the enum's
    // value.
    static const std::array<CatalogCategoryRule, kCatalogCategoryCount> rules{{
        {CPU, kCpu, "", true, kFileNone},
        {K_FPGA, kAnyBin, "R", true, "K_FPGA_File None"},
        {R_FPGA, kResizeBin, "", true, "RESIZE_File None"},
        {WEB0, kWeb0, "", false, kFileNone},
        {WEB1, kWeb1, "oem", false, kFileNone},
        {CURSOR, kCursor, "", false, kFileNone},
        {ICON, kIcon, "", false, kFileNone},
        {SHADING, kShading, "", false, kFileNone},
        {GAMMA, kGamma, "", false, kFileNone},
        {SCENE, kScene, "", false, kFileNone},
        {LOGO, kLogo, "", true, kFileNone},
        {SIP, kSip, "", false, kFileNone},
        {FONT, kFont, "", true, kFileNone},
    }};
    return rules;
}

} // namespace vxfarsend
