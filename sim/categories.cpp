/*
 * Holds the fixed table of update categories and finds one by its select word. CPU has no select
 * word, so only CpuCategory reaches it.
 */
#include "sim/categories.h"

#include <array>

namespace vxsim {

namespace {

// CPU must stay first, because CpuCategory returns element 0; SIP is the only entry with a second
// select word.
constexpr std::array<Category, 13> kCategories = {{
    {"CPU", nullptr, nullptr, 0},
    {"FPGA", "k_FP", nullptr, 2},
    {"RESIZE", "k_FP2", nullptr, 3},
    {"WEB0", "k_WEB0", nullptr, 4},
    {"WEB1", "k_WEB1", nullptr, 5},
    {"CURSOR", "k_Cr", nullptr, 6},
    {"ICON", "k_Ic", nullptr, 7},
    {"SDT", "k_Sd", nullptr, 8},
    {"GAMMA", "k_Gm", nullptr, 9},
    {"SCENE", "k_Mcs", nullptr, 10},
    {"LOGO", "k_Lg", nullptr, 11},
    {"SIP", "k_sp1", "k_sp2", 18},
    {"FONT", "k_fnx", nullptr, 20},
}};

} // namespace

const Category& CpuCategory() {
    return kCategories[0];
}

// Compares both words of each entry in table order and returns the first match. Null words are
// skipped, so no word finds CPU, and an unknown word gives nullptr.
const Category* CategoryForSelectWord(const QString& word) {
    for (const Category& category : kCategories) {
        if ((category.selectWord && word == QLatin1String(category.selectWord)) ||
            (category.secondSelectWord && word == QLatin1String(category.secondSelectWord)))
            return &category;
    }
    return nullptr;
}

} // namespace vxsim
