#pragma once

#include <optional>
#include <string>

namespace vxfarsend {

// What the Windows version query returns, as far as the description needs it.
struct OsVersionRecord {
    enum Platform { Win32s = 0, Windows9x = 1, NT = 2 };
    int platform = NT;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    std::string service_pack; // the service-pack text
    // Filled only by the extended query.
    bool extended = false;
    int product_type = 0; // 1 workstation, 2 domain controller, 3 server
    unsigned suite_mask = 0;
};

struct OsVersionQuery {
    std::optional<OsVersionRecord> record; // none when both queries failed
    // HKLM SYSTEM\CurrentControlSet\Control\ProductOptions, value ProductType; none when unreadable.
    std::optional<std::string> product_type_value;
    // HKLM SOFTWARE\Microsoft\Windows NT\CurrentVersion\Hotfix\Q246009 exists.
    bool hotfix_q246009 = false;
};

// The operating-system description; "0" when the version cannot be told.
std::string DescribeOs(const OsVersionQuery& query);

// Windows XP with Service Pack 2, and every NT 6 system.
bool IsFirewallCapable(const std::string& os_description);

// This host's version. Linux has no Windows version to report, so the record is empty.
OsVersionQuery QueryOsVersion();

} // namespace vxfarsend
