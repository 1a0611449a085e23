/*
 * Tests package-header checks, firmware version reading and identity text editing. Header lays out
 * the 32-byte little-endian header these cases rely on: the name zero-padded at bytes 0–15, the
 * body length at 16, the category code at 20 and a reserved field at 28. Package appends a body
 * whose size matches that length. Each case pairs an input with the result CheckPackage,
 * FirmwareVersion, IdentityVersion, WithVersion or WithCameraCode must give.
 */
#include "sim/identity.h"
#include "sim/upload_package.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace vxsim {
namespace {

// Bytes 24–27 stay zero, and so does every name byte after the given name.
QByteArray Header(const QByteArray& name, uint32_t length, uint32_t code, uint32_t reserved = 0) {
    QByteArray header(32, '\0');
    header.replace(0, name.size(), name);
    qToLittleEndian<uint32_t>(length, header.data() + 16);
    qToLittleEndian<uint32_t>(code, header.data() + 20);
    qToLittleEndian<uint32_t>(reserved, header.data() + 28);
    return header;
}

QByteArray Package(const QByteArray& name, const QByteArray& body, uint32_t code) {
    return Header(name, static_cast<uint32_t>(body.size()), code) + body;
}

// Each header name must follow from the stored name. Names of up to 12 characters are kept whole
// with an upper-case extension. Longer names keep the first 8 and last 4 characters:
// "ABCDEFGHI.html" becomes "ABCDEFGH" + "html".
TEST(CheckPackage, AcceptsSoundPackagesWithTheNameRule) {
    struct Case {
        QByteArray headerName;
        QByteArray storedName;
    };
    const Case cases[] = {
        {"KFPGA_V2.BIN", "KFPGA_V2.BIN"},     // 12 characters: whole
        {"oem_top_.htm", "oem_top_page.htm"}, // 16 characters: first 8 and last 4
        {"INDEX.HTM", "INDEX.htm"},           // staged with a lower-case extension
        {"LOGO.BMP", "LOGO.bmp"},
        {"ABCDEFGHhtml", "ABCDEFGHI.html"}, // 14 characters: the dot falls out
    };
    for (const Case& c : cases) {
        // The selected code 4 equals the header's code, so only the name and length rules are
        // tested.
        const auto result = CheckPackage(Package(c.headerName, QByteArray(1000, 'x'), 4), c.storedName, 4);
        ASSERT_TRUE(std::holds_alternative<PackageHeader>(result))
            << c.storedName.constData() << ": " << std::get<PackageFault>(result).reason.toStdString();
        EXPECT_EQ(std::get<PackageHeader>(result).name, c.headerName);
        EXPECT_EQ(std::get<PackageHeader>(result).length, 1000u);
    }
}

// Each case breaks one rule against the stored name "A.BIN" and the selected code 2. The body is
// 100 bytes, so lengths of 101 and 99 do not match it.
TEST(CheckPackage, RefusesEachBrokenRule) {
    const QByteArray body(100, 'b');
    struct Case {
        const char* what;
        QByteArray package;
        uint32_t selectedCode;
    };
    QByteArray notPadded = Package("A.BIN", body, 2);
    // Byte 10 lies in the padding after the five characters of "A.BIN", which must be zero.
    notPadded[10] = 'x';
    const Case cases[] = {
        {"shorter than a header", QByteArray(31, '\0'), 2},
        {"empty name", Package("", body, 2), 2},
        {"name of 13 characters", Package("ABCDEFGHIJ.BI", body, 2), 2},
        {"garbage after the name", notPadded, 2},
        {"another file's name", Package("B.BIN", body, 2), 2},
        {"length too large", Header("A.BIN", 101, 2) + body, 2},
        {"length too small", Header("A.BIN", 99, 2) + body, 2},
        {"code of another category", Package("A.BIN", body, 3), 2},
        {"code 12, which no category has", Package("A.BIN", body, 12), 2},
        {"reserved field set", Header("A.BIN", 100, 2, 1) + body, 2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(std::holds_alternative<PackageFault>(CheckPackage(c.package, "A.BIN", c.selectedCode)))
            << c.what;
    }
}

// The version text starts after 21 bytes of any content. A full four-part version, ended by a NUL
// or the end of the data, is returned whole. Otherwise part 1 up to the first dot is returned, or
// nothing if that part is empty, over 15 bytes or holds a control byte.
TEST(FirmwareVersion, ReadsTheVersionAtOffset21) {
    const QByteArray magic(21, 'M');
    struct Case {
        QByteArray afterMagic;
        QByteArray version;
    };
    const Case cases[] = {
        {"410.", "410"},
        {QByteArray("191.\0junk", 9), "191"},
        {QByteArray("410.12.3.B41001\0", 16), "410.12.3.B41001"},
        {"410.12.x", "410"},       // not four parts: part 1 only
        {"", ""},                  // image too short
        {"410", ""},               // no dot
        {".410", ""},              // empty part 1
        {"1234567890123456.", ""}, // part 1 longer than 15 bytes
        {QByteArray("4\x01"
                    "0.",
                    4),
         ""}, // control byte inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmwareVersion(magic + c.afterMagic), c.version) << c.afterMagic.toHex().constData();
}

TEST(Identity, VersionAndCameraCodeKeepTheirPositions) {
    // Padding to 34 characters puts the camera code "0100" at index 34.
    const QByteArray identity = QByteArray("VX-T4: 310.12.3.A00001").leftJustified(34, ' ') + "0100";
    EXPECT_EQ(IdentityVersion(identity), "310.12.3.A00001");
    EXPECT_EQ(IdentityVersion("VX-T4: 410.12.3.B7 more"), "410.12.3.B7");

    // Given only part 1, WithVersion replaces that part and keeps the rest of the old version.
    const QByteArray partOne = WithVersion(identity, "410");
    EXPECT_EQ(IdentityVersion(partOne), "410.12.3.A00001");
    EXPECT_EQ(partOne.mid(34, 4), "0100");

    const QByteArray whole = WithVersion(identity, "2100.1.2.C123456");
    EXPECT_EQ(IdentityVersion(whole), "2100.1.2.C123456");
    // The camera code stays at index 34 even when the new version is longer.
    EXPECT_EQ(whole.mid(34), "0100");

    EXPECT_EQ(WithCameraCode(identity, "0200").mid(34), "0200");
    // The short identity is padded so that the code still lands at index 34.
    EXPECT_EQ(WithCameraCode("VX-T4: 1.2.3.4", "0500").mid(34), "0500");
}

} // namespace
} // namespace vxsim
