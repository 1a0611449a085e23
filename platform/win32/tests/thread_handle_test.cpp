/*
 * Tests that ThreadHandle reports a body's return value, or 1 for a throw, and that a thread runs
 * on after its handle is destroyed.
 */
#include "platform/win32/thread_handle.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ThreadHandle, ReportsTheBodysExitCodeAfterItEnds) {
    auto zero = win32::ThreadHandle::Start([] { return 0u; });
    auto thrown = win32::ThreadHandle::Start([]() -> std::uint32_t { throw 7; });
    ASSERT_TRUE(zero && thrown);
    EXPECT_TRUE(zero->Wait(10s));
    EXPECT_EQ(zero->ExitCode(), 0u);
    EXPECT_TRUE(thrown->Wait(10s));
    EXPECT_EQ(thrown->ExitCode(), 1u);
}

TEST(ThreadHandle, AnAbandonedThreadRunsOnAfterItsHandleIsGone) {
    // Held by shared pointers so the body keeps its own reference once the handle is gone.
    auto release = std::make_shared<std::promise<void>>();
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> go = release->get_future().share();
    auto ended = done->get_future();
    {
        auto handle = win32::ThreadHandle::Start([go, done] {
            go.wait();
            done->set_value();
            return 0u;
        });
        EXPECT_FALSE(handle->Wait(20ms));
        // The body blocks on go, so the thread still runs: Wait times out and ExitCode is
        // STILL_ACTIVE.
        EXPECT_EQ(handle->ExitCode(), win32::STILL_ACTIVE);
    }
    // Released only after the handle is destroyed; ended then shows the thread ran on by itself.
    release->set_value();
    EXPECT_EQ(ended.wait_for(10s), std::future_status::ready);
}

} // namespace
