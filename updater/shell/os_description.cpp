/*
 * Builds a readable operating-system description from a Windows version record. DescribeOs
 * branches on the platform. The NT path names the release from the major and minor numbers, then
 * adds the edition (from the extended fields or, without them, from the registry product type),
 * the service pack and the build. IsFirewallCapable only searches that text, so it depends on the
 * exact wording produced here. QueryOsVersion returns no record, so DescribeOs gives "0".
 */
#include "updater/shell/os_description.h"

namespace vxfarsend {

namespace {

constexpr int kWorkstation = 1;
constexpr unsigned kSuiteEnterprise = 0x0002;
constexpr unsigned kSuiteDatacenter = 0x0080;
constexpr unsigned kSuitePersonal = 0x0200;
constexpr unsigned kSuiteBlade = 0x0400;
constexpr std::size_t kRegistryBuffer = 80;

char ServicePackLetter(const OsVersionRecord& record) {
    // Returns the second character of the service-pack text, or zero when the text is shorter.
    // DescribeWindows9x reads it as the OSR2 or SE marker.
    return record.service_pack.size() > 1 ? record.service_pack[1] : '\0';
}

std::string ExtendedEdition(const OsVersionRecord& r) {
    if (r.product_type == kWorkstation) {
        if (r.major == 4)
            return "Workstation 4.0 ";
        return (r.suite_mask & kSuitePersonal) ? "Home Edition " : "Professional ";
    }
    if (r.major == 5 && r.minor == 2) {
        if (r.suite_mask & kSuiteDatacenter)
            return "Datacenter Edition ";
        if (r.suite_mask & kSuiteEnterprise)
            return "Enterprise Edition ";
        return (r.suite_mask & kSuiteBlade) ? "Web Edition " : "Standard Edition ";
    }
    if (r.major == 5 && r.minor == 0) {
        if (r.suite_mask & kSuiteDatacenter)
            return "Datacenter Server ";
        return (r.suite_mask & kSuiteEnterprise) ? "Advanced Server " : "Server ";
    }
    // This is reached by non-workstation systems of major 4 or lower. Other versions, such as 5.1
    // outside the workstation branch, get no edition.
    if (r.major <= 4)
        return (r.suite_mask & kSuiteEnterprise) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
    return {};
}

std::optional<std::string> RegistryEdition(const std::optional<std::string>& value) {
    // A missing value counts as unreadable, and so does one needing more than the 80-byte buffer
    // with its terminator, which means 80 characters or more. An unknown value gives an empty
    // edition.
    if (!value || value->size() + 1 > kRegistryBuffer)
        return std::nullopt;
    if (*value == "WINNT")
        return "Workstation ";
    if (*value == "LANMANNT")
        return "Server ";
    if (*value == "SERVERNT")
        return "Advanced Server ";
    return std::string();
}

std::string DescribeNt(const OsVersionQuery& query) {
    const OsVersionRecord& r = *query.record;
    // NT 6 returns at once, with no edition, service pack or build.
    if (r.major == 6)
        return "Microsoft Windows Vista,";
    std::string text;
    if (r.major == 5 && r.minor == 2)
        text = "Microsoft Windows Server 2003,";
    else if (r.major == 5 && r.minor == 1)
        text = "Microsoft Windows XP ";
    else if (r.major == 5 && r.minor == 0)
        text = "Microsoft Windows 2000 ";
    else if (r.major <= 4)
        text = "Microsoft Windows NT ";

    if (r.extended) {
        text += ExtendedEdition(r);
    } else {
        const auto edition = RegistryEdition(query.product_type_value);
        // An unreadable product type makes the whole description "0", the same as having no
        // version at all.
        if (!edition)
            return "0";
        text += *edition;
    }
    // Only the low 16 bits of the build are shown: 0x0A280A28 shows as 2600.
    const std::string build = std::to_string(r.build & 0xFFFF);
    if (r.major == 4 && r.service_pack == "Service Pack 6" && query.hotfix_q246009)
        text += "Service Pack 6a (Build" + build + ")\n";
    else
        text += r.service_pack + " (Build " + build + ")\n";
    return text;
}

std::string DescribeWindows9x(const OsVersionRecord& r) {
    if (r.major == 4 && r.minor == 0) {
        const char letter = ServicePackLetter(r);
        return std::string("Microsoft Windows 95 ") + (letter == 'B' || letter == 'C' ? "OSR2 " : "");
    }
    if (r.major == 4 && r.minor == 10)
        return std::string("Microsoft Windows 98 ") + (ServicePackLetter(r) == 'A' ? "SE " : "");
    if (r.major == 4 && r.minor == 90)
        return "Microsoft Windows Millennium Edition\n";
    return {};
}

} // namespace

std::string DescribeOs(const OsVersionQuery& query) {
    if (!query.record)
        return "0";
    const OsVersionRecord& r = *query.record;
    switch (r.platform) {
    case OsVersionRecord::NT:
        return DescribeNt(query);
    case OsVersionRecord::Windows9x:
        return DescribeWindows9x(r);
    case OsVersionRecord::Win32s:
        return "Microsoft Win32s\n";
    default:
        return r.major == 6 ? "Microsoft Windows Vista," : "";
    }
}

bool IsFirewallCapable(const std::string& os_description) {
    if (os_description.find("XP") != std::string::npos)
        return os_description.find("Service Pack 2") != std::string::npos;
    return os_description.find("Vista") != std::string::npos;
}

OsVersionQuery QueryOsVersion() {
    return {};
}

} // namespace vxfarsend
