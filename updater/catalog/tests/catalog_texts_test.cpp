/*
 * Checks the catalog text helpers: kilobytes rounded up from thousands of bytes, the row and count
 * texts, and the window title with its fixed spacing.
 */
#include "updater/catalog/catalog_texts.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace vxfarsend;

TEST(CatalogTexts, KilobytesAreThousandsRoundedUp) {
    struct Case {
        std::uint64_t bytes;
        std::uint64_t kbyte;
    };
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // For example, 999 and 1000 bytes both give 1 and 1001 gives 2; the kMax case shows that
    // rounding up at the top of the range does not wrap to 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{999, 1}, Case{1000, 1}, Case{1001, 2}, Case{2000, 2},
                          Case{345'678, 346}, Case{kMax, kMax / 1000 + 1}}) {
        EXPECT_EQ(KbyteCount(c.bytes), c.kbyte) << c.bytes;
    }
}

TEST(CatalogTexts, RowAndCountTexts) {
    EXPECT_EQ(CatalogRowText("a.bin", 1001), "a.bin (2 Kbyte)");
    EXPECT_EQ(CatalogRowText("empty.tbl", 0), "empty.tbl (0 Kbyte)");
    EXPECT_EQ(CatalogCountText(12), "12 files");
}

TEST(CatalogTexts, TitleCarriesTheTotalsWithItsOwnSpacing) {
    // 345,678 bytes rounds up to 346 Kbyte.
    EXPECT_EQ(CatalogTitleText(12, 345'678), "List Of Update Files : Total  12Files   (346 Kbyte)");
    EXPECT_EQ(CatalogTitleText(0, 0), "List Of Update Files : Total  0Files   (0 Kbyte)");
}
