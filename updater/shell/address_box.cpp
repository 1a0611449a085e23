/*
 * Fills the address combo box from STARTUP/IP1 to IP5 and IPDefault, skipping any entry that reads
 * "None". A missing key reads as the default address, so an absent IP2 still adds that address.
 */
#include "updater/shell/address_box.h"

#include <algorithm>

namespace vxfarsend {

namespace {
constexpr const char* kDefaultAddress = "192.168.20.2";
}

void FillAddressBox(const vcl::TIniFile& settings, vcl::TComboBox& box) {
    const std::string first = settings.ReadString("STARTUP", "IP1", kDefaultAddress);
    // With IP1 set to "None", the box shows IPDefault as its text but adds no item here; the
    // fallback check at the end adds that item.
    if (first == "None") {
        box.SetText(settings.ReadString("STARTUP", "IPDefault", kDefaultAddress));
    } else {
        box.SetText(first);
        box.InsertItem(0, first);
    }
    for (const char* key : {"IP2", "IP3", "IP4", "IP5"}) {
        const std::string address = settings.ReadString("STARTUP", key, kDefaultAddress);
        if (address != "None")
            box.InsertItem(box.Count(), address);
    }
    const std::string fallback = settings.ReadString("STARTUP", "IPDefault", kDefaultAddress);
    const auto& items = box.Items();
    // IPDefault is appended only when no item already equals it, so an IP3 that matches it leaves
    // a single entry.
    if (fallback != "None" && std::find(items.begin(), items.end(), fallback) == items.end())
        box.InsertItem(box.Count(), fallback);
}

} // namespace vxfarsend
