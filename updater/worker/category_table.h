#pragma once

#include <array>
#include <cstdint>

namespace vxfarsend {

// The 13 update categories in their fixed order; labels LD1 to LD13 follow it.
enum class Category { CPU, FPGA, RESIZE, WEB0, WEB1, CURSOR, ICON, SDT, GAMMA, SCENE, LOGO, SIP, FONT };

inline constexpr int kCategoryCount = 13;
// CategoryResult has one more flag, for the default setting.
inline constexpr int kDefaultSettingResult = 13;

constexpr int Index(Category category) {
    return static_cast<int>(category);
}

// How a category is transferred.
enum class TransferKind { Firmware, SingleFile, MultiFile, Sip };

// What the run says and sends for one category. Texts are the device's and the operator's own,
// byte for byte; empty where a category has no such text, which a row leaves out.
struct CategoryInfo {
    Category category;
    TransferKind kind;
    const char* searchLine = "";
    const char* updatingLine = "";
    const char* selectCommand = "";
    std::uint32_t typeCode = 0;
    const char* fixedStagedName = ""; // single-file categories; multi-file ones stage under the file's name
    const char* fallbackFile = "";    // failure copy of a multi-file upload
    const char* didNotComplete = "";  // box after the second failed attempt
    const char* impossibleLine = "";  // log line after a failed attempt
    const char* selectError = "";
    const char* cwdError = "";
    const char* fileCopyError = "";
    const char* fallbackFileCopyError = ""; // the box after a failure copy could not be made
    const char* fallbackError = "";         // log line when the failure copy could not be made
    const char* uploadError = "";
    const char* usoftError = "";
    const char* deleteError = "";
    const char* applyingStatus = "";
    const char* failedWarning = ""; // the closing per-category warning
};

const CategoryInfo& InfoOf(Category category);
const std::array<CategoryInfo, kCategoryCount>& AllCategories();

} // namespace vxfarsend
