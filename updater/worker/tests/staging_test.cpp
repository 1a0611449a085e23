/*
 * Tests PackageSource, which writes the upload header for a file followed by the file's bytes to a
 * staged path. The tests cover contents across the copy buffer's boundaries, sources it refuses
 * before writing anything, and targets it cannot create.
 */
#include "tests/support/scratch_dir.h"
#include "updater/worker/staging.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

// Builds the expected header as text so it can be joined with the content; the length is narrowed
// to 32 bits as the header requires.
std::string Header(std::string_view name, std::size_t length, std::uint32_t code) {
    const UploadHeader header = BuildUploadHeader(name, static_cast<std::uint32_t>(length), code);
    return std::string(header.begin(), header.end());
}

// Sizes around the copy buffer's 256 KiB, so that first, middle and last pieces all occur.
TEST(PackageSource, StagesTheHeaderFollowedByTheFileUnchanged) {
    vxtest::ScratchDir dir;
    // 262143, 262144 and 262145 fall just below, exactly on and just past one 256 KiB buffer. 3 *
    // 262144 + 5 gives three full pieces and a five-byte last one.
    for (const std::size_t size : {std::size_t{1}, std::size_t{1000}, std::size_t{262143},
                                   std::size_t{262144}, std::size_t{262145}, std::size_t{3 * 262144 + 5}}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 131 + size);
        vxtest::WriteFile(dir / "oem_top_page.htm", content);
        const PackageSource source((dir / "oem_top_page.htm").string(), "oem_top_page.htm", 4);
        ASSERT_EQ(source.Refused(), PackageSource::Refusal::None) << size;
        const std::string expected = Header("oem_top_page.htm", size, 4) + content;
        // The failure copy is a second package of the same source.
        for (const char* target : {"oem_top_page.htm.staged", "Uploadfailedweb0.bin"}) {
            // Writing the same source twice to two targets shows that WriteTo can be repeated and
            // gives the same bytes each time.
            ASSERT_TRUE(source.WriteTo((dir / target).string())) << size << " " << target;
            EXPECT_EQ(vxtest::ReadFile(dir / target), expected) << size << " " << target;
        }
    }
}

TEST(PackageSource, RefusesWhatCannotBePackaged) {
    vxtest::ScratchDir dir;
    vxtest::WriteFile(dir / "EMPTY.sdt", "");
    std::filesystem::create_directory(dir / "FOLDER.sdt");
    vxtest::WriteFile(dir / "HUGE.sdt", "");
    // 2^32 is one more than the largest 32-bit length, so this file is the smallest that gets
    // TooLarge.
    std::filesystem::resize_file(dir / "HUGE.sdt", std::uintmax_t{1} << 32); // sparse: nothing is read
    struct Case {
        const char* name;
        PackageSource::Refusal refusal;
    };
    // A folder reads as Unreadable, the same as a missing file. A refused source makes WriteTo
    // fail without creating the target.
    const Case cases[] = {
        {"MISSING.sdt", PackageSource::Refusal::Unreadable},
        {"FOLDER.sdt", PackageSource::Refusal::Unreadable},
        {"EMPTY.sdt", PackageSource::Refusal::Empty},
        {"HUGE.sdt", PackageSource::Refusal::TooLarge},
    };
    for (const Case& c : cases) {
        const PackageSource source((dir / c.name).string(), c.name, 8);
        EXPECT_EQ(source.Refused(), c.refusal) << c.name;
        EXPECT_FALSE(source.WriteTo((dir / "staged.sdt").string())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "staged.sdt")) << c.name;
    }
}

TEST(PackageSource, ReportsAStagedFileThatCannotBeWritten) {
    vxtest::ScratchDir dir;
    vxtest::WriteFile(dir / "a.sdt", "data");
    std::filesystem::create_directory(dir / "taken.sdt");
    const PackageSource source((dir / "a.sdt").string(), "a.sdt", 8);
    // A missing parent folder and a folder occupying the target path both make WriteTo return
    // false.
    EXPECT_FALSE(source.WriteTo((dir / "missing" / "a.sdt").string()));
    EXPECT_FALSE(source.WriteTo((dir / "taken.sdt").string()));
}

} // namespace
