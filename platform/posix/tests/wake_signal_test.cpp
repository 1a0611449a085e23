/*
 * Checks three things: a raise from another thread wakes both a poll on the descriptor and a
 * condition wait; Reset clears the flag and drains the descriptor; and Notify ends a wait whose
 * predicate holds without counting as raised.
 */
#include "platform/posix/wake_signal.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

namespace {

using vx::posix::WakeSignal;

// A zero timeout only tests readiness, while -1 blocks until the descriptor is readable.
bool Readable(const WakeSignal& signal, int timeoutMs) {
    pollfd wait{signal.Fd(), POLLIN, 0};
    return ::poll(&wait, 1, timeoutMs) == 1;
}

TEST(WakeSignalTest, RaiseFromAnotherThreadWakesAPollAndAWait) {
    WakeSignal signal;
    ASSERT_GE(signal.Fd(), 0);
    EXPECT_FALSE(signal.Raised());
    EXPECT_FALSE(Readable(signal, 0));

    std::thread raiser([&] { signal.Raise(); });
    EXPECT_TRUE(Readable(signal, -1));
    EXPECT_TRUE(signal.WaitFor(std::chrono::hours(1), [] { return false; }));
    raiser.join();
    EXPECT_TRUE(signal.Raised());
}

TEST(WakeSignalTest, ResetArmsItAgain) {
    WakeSignal signal;
    signal.Raise();
    signal.Raise();
    signal.Reset();
    EXPECT_FALSE(signal.Raised());
    EXPECT_FALSE(Readable(signal, 0));
    signal.Raise();
    EXPECT_TRUE(Readable(signal, 0));
}

TEST(WakeSignalTest, NotifyEndsAWaitWhoseConditionHolds) {
    WakeSignal signal;
    std::atomic<bool> done{false};
    std::thread notifier([&] {
        done = true;
        signal.Notify();
    });
    // WaitFor returns false here because the predicate ended the wait, but nothing raised the
    // signal.
    EXPECT_FALSE(signal.WaitFor(std::chrono::hours(1), [&] { return done.load(); }));
    notifier.join();
}

} // namespace
