/*
 * Checks the 32-byte upload header. The first 16 bytes are the name, zero-padded. The file length
 * is stored little-endian at offset 16, the code at offset 20, and the remaining bytes are zero.
 * It also checks LowerCaseExtension, which lowers a name's last three characters.
 */
#include "updater/worker/upload_header.h"

#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

std::string NameField(const UploadHeader& header) {
    return std::string(header.begin(), header.begin() + 16);
}

TEST(BuildUploadHeader, LaysOutNameLengthAndCode) {
    const UploadHeader header = BuildUploadHeader("oem_top_page.htm", 1000, 4);
    // "oem_top_page.htm" is 16 characters, so it is shortened to its first eight plus its last
    // four, "oem_top_.htm". 1000 is 0x03E8, stored as E8 03.
    const UploadHeader expected = {'o',  'e',  'm', '_', 't', 'o', 'p', '_', '.', 'h', 't', 'm', 0, 0, 0, 0,
                                   0xE8, 0x03, 0,   0,   4,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0};
    EXPECT_EQ(header, expected);
}

TEST(BuildUploadHeader, ShortensOnlyNamesLongerThan12) {
    struct Case {
        std::string_view name;
        std::string field;
    };
    // Twelve characters fit whole. Longer names keep the first eight and the last four characters,
    // whatever they are.
    const Case cases[] = {
        {"INDEX.HTM", std::string("INDEX.HTM\0\0\0\0\0\0\0", 16)},
        {"ABCDEFGH.BMP", std::string("ABCDEFGH.BMP\0\0\0\0", 16)},  // 12: whole
        {"ABCDEFGHI.BMP", std::string("ABCDEFGH.BMP\0\0\0\0", 16)}, // 13: 8 + 4
        {"KFPGA_V2.BIN", std::string("KFPGA_V2.BIN\0\0\0\0", 16)},
        {"a_very_long_name_indeed.cab", std::string("a_very_l.cab\0\0\0\0", 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameField(BuildUploadHeader(c.name, 1, 2)), c.field) << c.name;
}

TEST(BuildUploadHeader, WritesLengthAndCodeLittleEndian) {
    const UploadHeader header = BuildUploadHeader("F.orz", 0x01020304, 20);
    // 0x01020304 is stored lowest byte first, so 04 is at offset 16 and 01 at offset 19.
    EXPECT_EQ(header[16], 0x04);
    EXPECT_EQ(header[19], 0x01);
    EXPECT_EQ(header[20], 20);
    for (std::size_t i = 21; i < 32; ++i)
        EXPECT_EQ(header[i], 0) << i;
}

TEST(LowerCaseExtension, LowersTheLastThreeCharacters) {
    struct Case {
        std::string name, staged;
    };
    // Exactly the last three characters are lowered, dot or not; "AB" is lowered whole, and an
    // empty name stays empty.
    const Case cases[] = {
        {"INDEX.HTM", "INDEX.htm"},
        {"oem_top_page.htm", "oem_top_page.htm"},
        {"CUR1.BMP", "CUR1.bmp"},
        {"AB", "ab"},
        {"", ""},
        {"X.Cab", "X.cab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowerCaseExtension(c.name), c.staged) << c.name;
}

} // namespace
