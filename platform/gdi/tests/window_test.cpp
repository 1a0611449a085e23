/*
 * Tests cross-thread posting to gdi windows and the fate of queued payloads when a window is
 * destroyed. It also checks that the message hook sees each message before its window does, and
 * how child windows are painted, resized, destroyed with their parent, or refused at creation.
 * Messages are handled only while PumpUntil runs the event loop.
 */
#include "platform/gdi/device_context.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/gdi/window.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using gditest::PumpUntil;
using gditest::RecordingWindow;

// Atomic and shared by all tests; each Payload destructor adds one, so a test resets it before
// counting.
std::atomic<int> droppedPayloads{0};

struct Payload {
    ~Payload() { ++droppedPayloads; }
};

// Used as the dropped-message procedure: it deletes the Payload that lParam points to.
void FreePayload(gdi::UINT, gdi::WPARAM, gdi::LPARAM lParam) {
    delete reinterpret_cast<Payload*>(lParam);
}

TEST(PostMessage, ArrivesFromOtherThreadsInOrderPerThread) {
    RecordingWindow window;
    constexpr int kPerThread = 200;
    // Two threads post at once, each numbering its own messages in lParam from 0.
    std::thread first([&] {
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(gdi::PostMessage(window.Handle(), gdi::WM_USER + 1, 0, i));
    });
    std::thread second([&] {
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_TRUE(gdi::PostMessage(window.Handle(), gdi::WM_USER + 2, 0, i));
    });
    first.join();
    second.join();
    ASSERT_TRUE(PumpUntil([&] { return window.Messages().size() == 2 * kPerThread; }));
    gdi::LPARAM next[2] = {0, 0};
    for (const auto& message : window.Messages()) {
        // Messages from the two threads may interleave, but each thread's own lParam values must
        // run 0, 1, 2 and so on.
        const int thread = message.message == gdi::WM_USER + 1 ? 0 : 1;
        EXPECT_EQ(message.lParam, next[thread]++);
    }
}

TEST(PostMessage, ToAWindowThatIsGoneFailsAndLeavesThePayloadWithTheCaller) {
    RecordingWindow window(FreePayload);
    const gdi::HWND handle = window.Handle();
    window.Destroy();
    EXPECT_FALSE(gdi::IsWindow(handle));
    // The post fails, so the dropped procedure never runs and lParam remains the caller's to free.
    EXPECT_FALSE(gdi::PostMessage(handle, gdi::WM_USER, 0, 0));
}

TEST(PostMessage, QueuedWhenTheWindowGoesIsDroppedAndItsPayloadFreed) {
    droppedPayloads = 0;
    RecordingWindow window(FreePayload);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            gdi::PostMessage(window.Handle(), gdi::WM_USER, 0, reinterpret_cast<gdi::LPARAM>(new Payload)));
    // Destroying the window drops the queued messages and calls FreePayload for each, which brings
    // the counter to 3.
    window.Destroy();
    EXPECT_EQ(droppedPayloads, 3);
    EXPECT_TRUE(window.Messages().empty());
}

// Paints a 4 x 4 black square at the top left and remembers the bounds it was given.
class SquarePainter : public gdi::WindowProcedure {
public:
    gdi::LRESULT HandleMessage(gdi::HWND, gdi::UINT, gdi::WPARAM, gdi::LPARAM) override { return 0; }
    void Paint(gdi::HDC dc, const gdi::RECT& bounds) override {
        dc->Painter()->fillRect(0, 0, 4, 4, Qt::black);
        lastBounds = bounds;
        ++paints;
    }
    gdi::RECT lastBounds;
    int paints = 0;
};

TEST(PostMessage, TheHookSeesEachMessageBeforeItsWindowAndNotAfterRemoval) {
    RecordingWindow window;
    // A count of 0 for the first message shows the hook ran before the window recorded it.
    std::vector<std::pair<gdi::UINT, std::size_t>> seen; // message, messages the window had by then
    gdi::SetMessageHook([&](gdi::HWND handle, gdi::UINT message, gdi::WPARAM, gdi::LPARAM) {
        EXPECT_EQ(handle, window.Handle());
        seen.emplace_back(message, window.Messages().size());
    });
    ASSERT_TRUE(gdi::PostMessage(window.Handle(), gdi::WM_USER + 1, 0, 0));
    ASSERT_TRUE(gdi::PostMessage(window.Handle(), gdi::WM_USER + 2, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return window.Messages().size() == 2; }));
    // Once the hook is cleared, WM_USER + 3 must not appear in seen.
    gdi::SetMessageHook(nullptr);
    ASSERT_TRUE(gdi::PostMessage(window.Handle(), gdi::WM_USER + 3, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return window.Messages().size() == 3; }));
    const std::vector<std::pair<gdi::UINT, std::size_t>> expected{{gdi::WM_USER + 1, 0},
                                                                  {gdi::WM_USER + 2, 1}};
    EXPECT_EQ(seen, expected);
}

TEST(ChildWindow, PaintGetsTheClientBoundsOnAnErasedBackgroundAfterResize) {
    QWidget parent;
    parent.resize(300, 200);
    SquarePainter procedure;
    // The window is created at 10, 10 with size 100 x 50; the move below changes both.
    const gdi::HWND window = gdi::CreateChildWindow(gdi::WindowFromWidget(&parent),
                                                    gdi::RECT{10, 10, 110, 60}, procedure, nullptr);
    ASSERT_NE(window, nullptr);
    QWidget* widget = gdi::WidgetFromWindow(window);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);

    ASSERT_TRUE(gdi::MoveWindow(window, gdi::RECT{0, 0, 120, 70}));
    // Grabbing the widget renders it, which calls Paint with the new bounds.
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(procedure.lastBounds.right, 120);
    EXPECT_EQ(procedure.lastBounds.bottom, 70);
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));
    // The middle of the window was not painted by SquarePainter, so it shows the erased Base
    // colour.
    EXPECT_EQ(shown.pixelColor(60, 35), widget->palette().color(QPalette::Base));
    gdi::DestroyWindow(window);
}

TEST(ChildWindow, DeletedWithItsParentSendsDestroyAndForgetsTheHandle) {
    struct DestroyCounter : SquarePainter {
        gdi::LRESULT HandleMessage(gdi::HWND, gdi::UINT message, gdi::WPARAM, gdi::LPARAM) override {
            // Counts WM_DESTROY messages; exactly one must arrive.
            destroys += message == gdi::WM_DESTROY;
            return 0;
        }
        int destroys = 0;
    } procedure;
    gdi::HWND window = nullptr;
    {
        // The parent is destroyed at the end of this block, which takes the child window with it.
        QWidget parent;
        window = gdi::CreateChildWindow(gdi::WindowFromWidget(&parent), gdi::RECT{0, 0, 10, 10}, procedure,
                                        nullptr);
    }
    EXPECT_EQ(procedure.destroys, 1);
    EXPECT_FALSE(gdi::IsWindow(window));
    EXPECT_FALSE(gdi::PostMessage(window, gdi::WM_USER, 0, 0));
}

TEST(ChildWindow, CreateAnsweredWithMinusOneGivesNoWindow) {
    struct Refuser : SquarePainter {
        gdi::LRESULT HandleMessage(gdi::HWND, gdi::UINT message, gdi::WPARAM, gdi::LPARAM) override {
            // Answering WM_CREATE with -1 makes CreateChildWindow return null.
            return message == gdi::WM_CREATE ? -1 : 0;
        }
    } procedure;
    EXPECT_EQ(gdi::CreateChildWindow(nullptr, gdi::RECT{0, 0, 10, 10}, procedure, nullptr), nullptr);
}

} // namespace
