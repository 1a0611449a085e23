#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace vxsim {

// One of the thirteen kinds of update data the device takes.
struct Category {
    const char* name;
    const char* selectWord;       // "k_..." word that selects it; nullptr for CPU
    const char* secondSelectWord; // SIP is selected per file with "k_sp1" or "k_sp2"
    uint32_t code;                // category code of its packages; 0 for CPU (no header)
};

const Category& CpuCategory();
// The category that the device word `word` selects, if any.
const Category* CategoryForSelectWord(const QString& word);

} // namespace vxsim
