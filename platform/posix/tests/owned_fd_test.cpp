#include "platform/posix/owned_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

using vx::posix::OwnedFd;

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Two owners of fresh descriptors; each case does one thing to them and says which of the two
// descriptors must still be open and which each owner holds afterwards.
struct OwnershipCase {
    const char* name;
    std::function<void(OwnedFd& a, OwnedFd& b)> act;
    bool firstOpen;
    bool secondOpen;
    int aHolds; // 0 none, 1 the first descriptor, 2 the second
    int bHolds;
};

TEST(OwnedFdTest, OwnershipRules) {
    const OwnershipCase cases[] = {
        {"move construction hands over", [](OwnedFd& a, OwnedFd&) { OwnedFd taken(std::move(a)); }, false,
         true, 0, 2},
        {"move assignment closes the old one", [](OwnedFd& a, OwnedFd& b) { b = std::move(a); }, true, false,
         0, 1},
        {"self move keeps it",
         [](OwnedFd& a, OwnedFd&) {
             OwnedFd& same = a;
             a = std::move(same);
         },
         true, true, 1, 2},
        {"reset closes", [](OwnedFd& a, OwnedFd&) { a.Reset(); }, false, true, 0, 2},
        {"reset to another takes it", [](OwnedFd& a, OwnedFd& b) { a.Reset(b.Release()); }, false, true, 2,
         0},
        {"reset to the same keeps it", [](OwnedFd& a, OwnedFd&) { a.Reset(a.Get()); }, true, true, 1, 2},
        {"release gives up without closing",
         [](OwnedFd& a, OwnedFd&) { [[maybe_unused]] int fd = a.Release(); }, true, true, 0, 2},
        {"close closes", [](OwnedFd& a, OwnedFd&) { EXPECT_TRUE(a.Close()); }, false, true, 0, 2},
    };
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = OpenNull();
        const int second = OpenNull();
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        {
            OwnedFd a(first);
            OwnedFd b(second);
            c.act(a, b);
            const int fds[] = {-1, first, second};
            EXPECT_EQ(a.Get(), fds[c.aHolds]);
            EXPECT_EQ(b.Get(), fds[c.bHolds]);
            EXPECT_EQ(static_cast<bool>(a), c.aHolds != 0);
            EXPECT_EQ(IsOpen(first), c.firstOpen);
            EXPECT_EQ(IsOpen(second), c.secondOpen);
        }
        // Whatever an owner still held is closed with it; a released one is the caller's.
        const bool firstReleased = c.firstOpen && c.aHolds != 1 && c.bHolds != 1;
        EXPECT_EQ(IsOpen(first), firstReleased);
        if (firstReleased)
            ::close(first);
        EXPECT_FALSE(IsOpen(second));
    }
}

TEST(OwnedFdTest, EmptyOwnerClosesNothing) {
    OwnedFd none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), -1);
    EXPECT_FALSE(none.Close());
}

} // namespace
