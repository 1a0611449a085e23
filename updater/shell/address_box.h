#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/ini_file.h"

namespace vxfarsend {

// Fills the address box from STARTUP/IP1 to IP5 and IPDefault; "None" marks an empty slot.
void FillAddressBox(const vcl::TIniFile& settings, vcl::TComboBox& box);

} // namespace vxfarsend
