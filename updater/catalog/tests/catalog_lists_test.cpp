/*
 * Tests the catalog list layer on scans built by hand, with no folder or window involved: the rows
 * each list shows, the scan totals, and how selected rows become file names to move. ScanOf fills
 * a CatalogScan's per-category found vectors directly. Texts reads back the row texts of one list.
 * Selecting builds the row predicate that CollectMoveNames takes. The FPGA list gets the most
 * cases because it holds two categories, one row each, and its placeholder rows can still stand
 * for a file.
 */
#include "updater/catalog/catalog_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace vxfarsend;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each pair is appended to its category's found vector in the given order, so files of the same
// category keep the order they were listed in.
CatalogScan ScanOf(std::initializer_list<std::pair<CatalogCategory, CatalogFile>> files) {
    CatalogScan scan;
    for (const auto& [category, file] : files) {
        scan.found[static_cast<std::size_t>(category)].push_back(file);
    }
    return scan;
}

std::vector<std::string> Texts(const CatalogScan& scan, CatalogList list) {
    std::vector<std::string> texts;
    for (const CatalogRow& row : CatalogListRows(scan, list)) {
        texts.push_back(row.text);
    }
    return texts;
}

// The predicate is true only for the exact (list, row) pairs given; the set is moved into the
// lambda so it lives as long as the predicate.
CatalogRowSelected Selecting(std::set<std::pair<CatalogList, std::size_t>> rows) {
    return [rows = std::move(rows)](CatalogList list, std::size_t row) { return rows.contains({list, row}); };
}

} // namespace

TEST(CatalogLists, EveryListShowsItsNothingFoundRowsAfterAnEmptyScan) {
    const CatalogScan empty;
    // FPGALIST is the one list with two placeholder rows, one per category; every other list is
    // checked for a single "File None".
    EXPECT_THAT(Texts(empty, CatalogList::FPGALIST), ElementsAre("K_FPGA_File None", "RESIZE_File None"));
    for (const CatalogListRule& rule : CatalogListRules()) {
        if (rule.list != CatalogList::FPGALIST) {
            EXPECT_THAT(Texts(empty, rule.list), ElementsAre("File None")) << rule.name;
        }
    }
    EXPECT_EQ(empty.TotalFiles(), 0u);
    EXPECT_EQ(empty.TotalBytes(), 0u);
}

TEST(CatalogLists, FpgaListKeepsOneRowPerCategory) {
    using enum CatalogCategory;
    // A 10-byte file shows as 1 Kbyte because kilobytes round up, while the empty K_FPGA slot
    // keeps its placeholder in row 0.
    EXPECT_THAT(Texts(ScanOf({{R_FPGA, {"R1.bin", 10}}}), CatalogList::FPGALIST),
                ElementsAre("K_FPGA_File None", "R1.bin (1 Kbyte)"));
    EXPECT_THAT(Texts(ScanOf({{K_FPGA, {"a.bin", 0}}}), CatalogList::FPGALIST),
                ElementsAre("a.bin (0 Kbyte)", "RESIZE_File None"));
}

TEST(CatalogLists, TotalsAddEveryCategory) {
    using enum CatalogCategory;
    // The same name in WEB0 and WEB1 counts twice: three files and 1 + 2 + 2 = 5 bytes.
    const CatalogScan scan = ScanOf({{CPU, {"x.cpu", 1}}, {WEB0, {"oem.htm", 2}}, {WEB1, {"oem.htm", 2}}});
    EXPECT_EQ(scan.TotalFiles(), 3u);
    EXPECT_EQ(scan.TotalBytes(), 5u);
}

// A name that looks like a row text shows that names come from the scan, not from the rows.
TEST(CatalogLists, MoveNamesComeFromTheScan) {
    using enum CatalogCategory;
    const CatalogScan scan =
        ScanOf({{WEB1, {"a.htm", 5000}}, {WEB1, {"b (1 Kbyte).htm", 1}}, {LOGO, {"LOGO.BMP", 3}}});
    // Row 1 of WEB1LIST is the second WEB1 file, and its whole name comes back, suffix-like text
    // included.
    EXPECT_THAT(CollectMoveNames(scan, Selecting({{CatalogList::WEB1LIST, 1}})),
                ElementsAre("b (1 Kbyte).htm"));
    EXPECT_THAT(CollectMoveNames(scan, Selecting({{CatalogList::LOGOLIST, 0}, {CatalogList::WEB1LIST, 0}})),
                ElementsAre("a.htm", "LOGO.BMP"));
}

TEST(CatalogLists, NothingFoundRowsAddNothing) {
    const CatalogScan empty;
    // Rows 0 and 1 of every list are selected, which covers both FPGA placeholders; with nothing
    // found, no name results.
    std::set<std::pair<CatalogList, std::size_t>> everyRow;
    for (const CatalogListRule& rule : CatalogListRules()) {
        everyRow.insert({rule.list, 0});
        everyRow.insert({rule.list, 1});
    }
    EXPECT_THAT(CollectMoveNames(empty, Selecting(everyRow)), IsEmpty());
}

TEST(CatalogLists, FpgaRowCases) {
    using enum CatalogCategory;
    const CatalogScan onlyResize = ScanOf({{R_FPGA, {"R1.bin", 1}}});
    const CatalogScan both = ScanOf({{K_FPGA, {"a.bin", 1}}, {R_FPGA, {"R1.bin", 1}}});
    // One file recorded under both FPGA categories, which must come out once when both rows are
    // selected.
    const CatalogScan sameFile = ScanOf({{K_FPGA, {"r2.bin", 1}}, {R_FPGA, {"r2.bin", 1}}});
    struct Case {
        const char* what;
        const CatalogScan& scan;
        std::set<std::pair<CatalogList, std::size_t>> rows;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"placeholder row 0 stands for the R_FPGA file",
         onlyResize,
         {{CatalogList::FPGALIST, 0}},
         {"R1.bin"}},
        {"the R_FPGA row itself moves its file", onlyResize, {{CatalogList::FPGALIST, 1}}, {"R1.bin"}},
        {"placeholder and file row move the file once",
         onlyResize,
         {{CatalogList::FPGALIST, 0}, {CatalogList::FPGALIST, 1}},
         {"R1.bin"}},
        {"row 1 alone moves only R_FPGA", both, {{CatalogList::FPGALIST, 1}}, {"R1.bin"}},
        {"row 0 alone moves only K_FPGA", both, {{CatalogList::FPGALIST, 0}}, {"a.bin"}},
        {"both rows", both, {{CatalogList::FPGALIST, 0}, {CatalogList::FPGALIST, 1}}, {"a.bin", "R1.bin"}},
        {"a file in both rows moves once",
         sameFile,
         {{CatalogList::FPGALIST, 0}, {CatalogList::FPGALIST, 1}},
         {"r2.bin"}},
        {"placeholders alone", CatalogScan{}, {{CatalogList::FPGALIST, 0}, {CatalogList::FPGALIST, 1}}, {}},
    };
    // The case text is streamed into each failure message, so a failure names its case.
    for (const Case& c : cases) {
        EXPECT_EQ(CollectMoveNames(c.scan, Selecting(c.rows)), c.names) << c.what;
    }
}
