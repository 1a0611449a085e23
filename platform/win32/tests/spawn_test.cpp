/*
 * Checks that StartHidden passes arguments without a shell and reports start failures, and that
 * the win32 clock scales waits by a settable factor.
 */
#include "platform/win32/clock.h"
#include "platform/win32/spawn.h"
#include "tests/support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(StartHidden, StartsFromAnArgumentVectorWithoutAShell) {
    vxtest::ScratchDir dir;
    // The semicolon would split a shell command; as one argument it is only part of the file name.
    const auto marker = dir / "made; touch injected";
    ASSERT_TRUE(win32::StartHidden({"touch", marker.string()}));
    // The child runs unawaited, so its file is polled for up to 500 times 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the whole text is one file name";
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));

    EXPECT_FALSE(win32::StartHidden({"no-such-program-vx"}));
    EXPECT_FALSE(win32::StartHidden({}));
}

TEST(Clock, ScalesEveryWait) {
    win32::SetTimeScale(0.5);
    EXPECT_EQ(win32::Scaled(std::chrono::milliseconds(5000)).count(), 2500);
    // A zero scale makes every wait zero, so the long Sleep below returns at once.
    win32::SetTimeScale(0);
    EXPECT_EQ(win32::Scaled(std::chrono::milliseconds(60000)).count(), 0);
    const auto start = std::chrono::steady_clock::now();
    win32::Sleep(100000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A negative scale is stored as 0.
    win32::SetTimeScale(-3);
    EXPECT_EQ(win32::TimeScale(), 0.0);
    win32::SetTimeScale(1);
}

} // namespace
