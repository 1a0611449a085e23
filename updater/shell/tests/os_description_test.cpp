/*
 * Checks that DescribeOs turns a Windows version query into exactly the text of one table row, and
 * that IsFirewallCapable judges that text. Extended builds queries whose record is marked extended
 * and carries product type, suite mask and build. Basic builds unmarked records whose edition
 * comes from a registry product-type string plus a hotfix flag. The table test sends each case
 * through both functions in turn. The last test checks that the host's own query describes as "0".
 */
#include "updater/shell/os_description.h"

#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

// Product-type values as they are stored in the record's product_type field.
constexpr int kWorkstation = 1, kDomainController = 2, kServer = 3;
// Suite-mask bits; cases may OR several together, as "2003 Datacenter" does with Datacenter and
// Enterprise, where the expected text names Datacenter.
constexpr unsigned kEnterprise = 0x2, kDatacenter = 0x80, kPersonal = 0x200, kBlade = 0x400;

// Defaults to build 2600 and to no product or suite bits. The query carries no registry product
// type and a false hotfix flag, so only the extended fields can decide the edition.
OsVersionQuery Extended(int platform, unsigned major, unsigned minor, const char* sp, int product = 0,
                        unsigned suite = 0, unsigned build = 2600) {
    OsVersionRecord r;
    r.platform = platform;
    r.major = major;
    r.minor = minor;
    r.build = build;
    r.service_pack = sp;
    r.extended = true;
    r.product_type = product;
    r.suite_mask = suite;
    // The query's three parts in order: the record, the optional registry product type, then the
    // hotfix flag that Basic passes as q246009.
    return {r, std::nullopt, false};
}

// Leaves platform at its default and extended unset, with build fixed at 1381. The edition must
// then come from product_type, which is nullopt when the registry value could not be read.
OsVersionQuery Basic(unsigned major, unsigned minor, const char* sp, std::optional<std::string> product_type,
                     bool q246009 = false) {
    OsVersionRecord r;
    r.major = major;
    r.minor = minor;
    r.build = 1381;
    r.service_pack = sp;
    return {r, std::move(product_type), q246009};
}

// Each row pairs a query with the whole expected text, including trailing spaces or newline, and
// with whether that text counts as firewall-capable. Only the major-6 rows and XP SP2 are capable.
TEST(OsDescription, EveryRowOfTheTable) {
    const int nt = OsVersionRecord::NT, w9x = OsVersionRecord::Windows9x;
    const struct {
        const char* name;
        OsVersionQuery query;
        std::string text;
        bool capable;
    } cases[] = {
        {"no version", {}, "0", false},
        {"Win32s", Extended(OsVersionRecord::Win32s, 3, 10, ""), "Microsoft Win32s\n", false},
        {"95", Extended(w9x, 4, 0, " A"), "Microsoft Windows 95 ", false},
        {"95 OSR2 (B)", Extended(w9x, 4, 0, " B"), "Microsoft Windows 95 OSR2 ", false},
        {"95 OSR2 (C)", Extended(w9x, 4, 0, " C"), "Microsoft Windows 95 OSR2 ", false},
        {"95 without service-pack text", Extended(w9x, 4, 0, ""), "Microsoft Windows 95 ", false},
        {"98", Extended(w9x, 4, 10, ""), "Microsoft Windows 98 ", false},
        {"98 SE", Extended(w9x, 4, 10, " A"), "Microsoft Windows 98 SE ", false},
        {"Me", Extended(w9x, 4, 90, ""), "Microsoft Windows Millennium Edition\n", false},
        {"Vista", Extended(nt, 6, 0, "Service Pack 1", kWorkstation), "Microsoft Windows Vista,", true},
        {"NT 6.1", Extended(nt, 6, 1, "", kWorkstation), "Microsoft Windows Vista,", true},
        {"another platform, major 6", Extended(3, 6, 0, ""), "Microsoft Windows Vista,", true},
        {"XP Home", Extended(nt, 5, 1, "Service Pack 2", kWorkstation, kPersonal),
         "Microsoft Windows XP Home Edition Service Pack 2 (Build 2600)\n", true},
        {"XP Professional SP2", Extended(nt, 5, 1, "Service Pack 2", kWorkstation),
         "Microsoft Windows XP Professional Service Pack 2 (Build 2600)\n", true},
        {"XP SP3", Extended(nt, 5, 1, "Service Pack 3", kWorkstation),
         "Microsoft Windows XP Professional Service Pack 3 (Build 2600)\n", false},
        {"XP without service pack", Extended(nt, 5, 1, "", kWorkstation),
         "Microsoft Windows XP Professional  (Build 2600)\n", false},
        {"2003 Datacenter", Extended(nt, 5, 2, "Service Pack 2", kServer, kDatacenter | kEnterprise, 3790),
         "Microsoft Windows Server 2003,Datacenter Edition Service Pack 2 (Build 3790)\n", false},
        {"2003 Enterprise", Extended(nt, 5, 2, "", kDomainController, kEnterprise, 3790),
         "Microsoft Windows Server 2003,Enterprise Edition  (Build 3790)\n", false},
        {"2003 Web", Extended(nt, 5, 2, "", kServer, kBlade, 3790),
         "Microsoft Windows Server 2003,Web Edition  (Build 3790)\n", false},
        {"2003 Standard", Extended(nt, 5, 2, "", kServer, 0, 3790),
         "Microsoft Windows Server 2003,Standard Edition  (Build 3790)\n", false},
        {"2000 Professional", Extended(nt, 5, 0, "Service Pack 4", kWorkstation, 0, 2195),
         "Microsoft Windows 2000 Professional Service Pack 4 (Build 2195)\n", false},
        {"2000 Datacenter", Extended(nt, 5, 0, "", kServer, kDatacenter, 2195),
         "Microsoft Windows 2000 Datacenter Server  (Build 2195)\n", false},
        {"2000 Advanced", Extended(nt, 5, 0, "", kServer, kEnterprise, 2195),
         "Microsoft Windows 2000 Advanced Server  (Build 2195)\n", false},
        {"2000 Server", Extended(nt, 5, 0, "", kServer, 0, 2195),
         "Microsoft Windows 2000 Server  (Build 2195)\n", false},
        {"NT 4 Workstation", Extended(nt, 4, 0, "Service Pack 6", kWorkstation, 0, 1381),
         "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)\n", false},
        {"NT 4 Server Enterprise", Extended(nt, 4, 0, "", kServer, kEnterprise, 1381),
         "Microsoft Windows NT Server 4.0, Enterprise Edition  (Build 1381)\n", false},
        {"NT 4 Server", Extended(nt, 4, 0, "", kServer, 0, 1381),
         "Microsoft Windows NT Server 4.0  (Build 1381)\n", false},
        {"build number keeps its low 16 bits",
         Extended(nt, 5, 1, "Service Pack 2", kWorkstation, 0, 0x0A280A28),
         "Microsoft Windows XP Professional Service Pack 2 (Build 2600)\n", true},
        {"registry WINNT", Basic(4, 0, "Service Pack 5", "WINNT"),
         "Microsoft Windows NT Workstation Service Pack 5 (Build 1381)\n", false},
        {"registry LANMANNT", Basic(4, 0, "", "LANMANNT"), "Microsoft Windows NT Server  (Build 1381)\n",
         false},
        {"registry SERVERNT", Basic(4, 0, "", "SERVERNT"),
         "Microsoft Windows NT Advanced Server  (Build 1381)\n", false},
        {"registry unreadable", Basic(4, 0, "", std::nullopt), "0", false},
        {"registry value over 80 bytes", Basic(4, 0, "", std::string(80, 'W')), "0", false},
        {"Service Pack 6a", Basic(4, 0, "Service Pack 6", "WINNT", true),
         "Microsoft Windows NT Workstation Service Pack 6a (Build1381)\n", false},
        {"Service Pack 6 without the hotfix", Basic(4, 0, "Service Pack 6", "WINNT", false),
         "Microsoft Windows NT Workstation Service Pack 6 (Build 1381)\n", false},
    };
    // Capability is judged from the produced text, not from the query, so a wrong description also
    // changes the capability result.
    for (const auto& c : cases) {
        const std::string text = DescribeOs(c.query);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(IsFirewallCapable(text), c.capable) << c.name;
    }
}

// Whatever QueryOsVersion reports on this host, it must describe as "0", the same text an empty
// query gives.
TEST(OsDescription, LinuxHasNoWindowsVersion) {
    EXPECT_EQ(DescribeOs(QueryOsVersion()), "0");
}

} // namespace
