#include "platform/win32/clock.h"
#include "platform/win32/process_exit.h"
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
    const auto marker = dir / "made; touch injected";
    ASSERT_TRUE(win32::StartHidden({"touch", marker.string()}));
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
    win32::SetTimeScale(0);
    EXPECT_EQ(win32::Scaled(std::chrono::milliseconds(60000)).count(), 0);
    const auto start = std::chrono::steady_clock::now();
    win32::Sleep(100000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    win32::SetTimeScale(-3);
    EXPECT_EQ(win32::TimeScale(), 0.0);
    win32::SetTimeScale(1);
}

TEST(ProcessExit, RunsTheLiveActionsNewestFirstThenTheHandler) {
    std::vector<int> order;
    win32::SetExitHandler([&](unsigned code) {
        order.push_back(static_cast<int>(code) * 100);
        throw win32::ProcessEnded{code};
    });
    {
        win32::ExitAction gone([&] { order.push_back(0); });
    }
    win32::ExitAction first([&] { order.push_back(1); });
    win32::ExitAction second([&] { order.push_back(2); });
    try {
        win32::ExitProcess(1);
    } catch (const win32::ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 1u);
    }
    win32::SetExitHandler(nullptr);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 100}));
}

} // namespace
