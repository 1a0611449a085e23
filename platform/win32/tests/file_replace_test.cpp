/*
 * Tests ReplaceFileContents: content lands whole for new, growing, shrinking and empty files, no
 * side file remains, permissions carry over, failures keep old data, and a concurrent reader never
 * sees a mix.
 */
#include "platform/win32/file_replace.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sorted names of a folder's entries, so a check can compare the full listing and catch any
// leftover file.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplace, NewAndOldFilesGetTheBytesAndNothingIsLeftBeside) {
    vxtest::ScratchDir dir;
    const struct {
        const char* name;
        std::optional<std::string> old;
        std::string bytes;
    } cases[] = {
        {"new file", std::nullopt, "[STARTUP]\r\nIP1=10.0.0.1\r\n"},
        {"longer content", "short", std::string(100000, 'x')},
        {"shorter content", std::string(100000, 'x'), "short"},
        {"empty content", "old", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "settings.ini";
        // Each case starts from a known state; with no old content the file must not exist at all.
        fs::remove(file);
        if (c.old)
            vxtest::WriteFile(file, *c.old);
        ASSERT_TRUE(win32::ReplaceFileContents(file, c.bytes));
        EXPECT_EQ(vxtest::ReadFile(file), c.bytes);
        // Exactly one name shows no temporary file from the replace stayed beside it.
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.ini"});
    }
}

TEST(FileReplace, KeepsThePermissionsOfTheFileItReplaces) {
    vxtest::ScratchDir dir;
    const fs::path file = dir / "registry.reg";
    vxtest::WriteFile(file, "old");
    // A mode is set first so the check below shows it survives the replace.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(win32::ReplaceFileContents(file, "new"));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(FileReplace, AFailureKeepsTheOldContentAndLeavesNothingBehind) {
    vxtest::ScratchDir dir;
    EXPECT_FALSE(win32::ReplaceFileContents(dir / "missing" / "file", "x"));
    // A missing parent folder must surface as ENOENT through errno.
    EXPECT_EQ(errno, ENOENT);
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directory(dir / "folder");
    vxtest::WriteFile(dir / "folder" / "inside", "kept");
    EXPECT_FALSE(win32::ReplaceFileContents(dir / "folder", "x"));
    EXPECT_EQ(vxtest::ReadFile(dir / "folder" / "inside"), "kept");
    // Only the folder remains, so the failed attempt left no temporary file.
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"folder"});
}

// Readers in another process see the old content or the new one whole while a writer replaces it.
TEST(FileReplace, AReaderNeverSeesAMixOfOldAndNew) {
    vxtest::ScratchDir dir;
    const fs::path file = dir / "settings.ini";
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    ASSERT_TRUE(win32::ReplaceFileContents(file, a));
    // The child alternates a and b a hundred times, then exits 0, or 1 on a failed replace.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int i = 0; i < 100; ++i)
            if (!win32::ReplaceFileContents(file, i % 2 ? a : b))
                _exit(1);
        _exit(0);
    }
    int torn = 0;
    int status = 0;
    // Reads go on until the writer exits; each must equal a or b in full.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        const std::string seen = vxtest::ReadFile(file);
        // The two contents differ in length and letter, so any partial or mixed read matches
        // neither.
        torn += seen != a && seen != b;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
