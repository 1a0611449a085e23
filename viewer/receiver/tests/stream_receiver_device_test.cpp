// The receiver against the simulated device's image server, over TCP and multicast, with the
// stream faults the device can inject.

#include "platform/gdi/tests/gdi_testing.h"
#include "tests/support/netns.h"
#include "tests/support/vxdevice.h"
#include "viewer/display/frame_decoder.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/viewer_messages.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

using gditest::PumpUntil;

// The port the device is told to send datagrams to and the receiver listens on.
constexpr std::uint16_t kRecvPort = 10002;

// Given to each recording window; it deletes the ReceivedFrame that a WM_FRAME_READY message
// carries in lParam.
void FreeFrameMessage(gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) {
    if (message == WM_FRAME_READY)
        delete reinterpret_cast<ReceivedFrame*>(lParam);
}

// One device and one receiver posting to a recording window.
class Session {
public:
    // Starts the device with `arguments` ("fault:NAME" entries become faults) and the receiver.
    explicit Session(const std::vector<std::string>& arguments) {
        vxtest::VxDeviceOptions options;
        options.imageServer = true;
        options.recvPort = kRecvPort;
        for (const std::string& argument : arguments) {
            // rfind from position 0 tests for the "fault:" prefix; substr(6) keeps the fault name
            // that follows it.
            if (argument.rfind("fault:", 0) == 0)
                options.faults.push_back(argument.substr(6));
            else
                options.extraArguments.push_back(argument);
        }
        device_ = std::make_unique<vxtest::VxDevice>(options);
        receiver.Configure(u"127.0.0.1", static_cast<std::uint16_t>(device_->ImagePort()), u"224.0.0.1",
                           kRecvPort);
        receiver.Start(window_.Handle());
    }
    // Stop comes first so that no frame is posted after the list is read; then every frame the
    // messages carried is freed.
    ~Session() {
        receiver.Stop();
        for (ReceivedFrame* frame : Frames())
            delete frame;
    }

    // The frames stay owned by their messages; the pointers returned here are not freed by this
    // call.
    std::vector<ReceivedFrame*> Frames() const {
        std::vector<ReceivedFrame*> frames;
        for (const auto& message : window_.Messages()) {
            if (message.message == WM_FRAME_READY)
                frames.push_back(reinterpret_cast<ReceivedFrame*>(message.lParam));
        }
        return frames;
    }

    // A state message carries its ReceiverState in lParam.
    std::vector<std::int32_t> States() const {
        std::vector<std::int32_t> states;
        for (const auto& message : window_.Messages()) {
            if (message.message == WM_RECEIVER_STATE)
                states.push_back(static_cast<std::int32_t>(message.lParam));
        }
        return states;
    }

    // Every frame so far is a whole JPEG of the pattern's size that arrived over `overTcp`.
    void ExpectWholeFrames(std::uint8_t overTcp) const {
        for (const ReceivedFrame* frame : Frames()) {
            Picture picture;
            // A frame cut short or with a hole should not decode; width 64 is the "64x48" pattern
            // the device is started with.
            EXPECT_NE(DecodeFrame(frame->data.get(), frame->size, picture), DecodeOutcome::kDropped);
            EXPECT_EQ(picture.Header().biWidth, 64);
            EXPECT_EQ(frame->overTcp, overTcp);
        }
    }

    StreamReceiver receiver;

private:
    gditest::RecordingWindow window_{FreeFrameMessage};
    std::unique_ptr<vxtest::VxDevice> device_;
};

TEST(ReceiverAgainstDevice, FramesOverEachTransport) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        const char* transport;
        std::uint8_t overTcp;
    };
    // Frames that come over TCP must carry overTcp 1, and multicast frames must carry 0.
    for (const Case& c : {Case{"tcp", 1}, Case{"udp", 0}}) {
        SCOPED_TRACE(c.transport);
        Session session({"--transport", c.transport, "--pattern", "64x48", "--fps", "50"});
        ASSERT_TRUE(PumpUntil([&] { return session.Frames().size() >= 5; }))
            << ::testing::PrintToString(session.States());
        // Stopping first freezes the message list before the frames are checked.
        session.receiver.Stop();
        session.ExpectWholeFrames(c.overTcp);
    }
}

TEST(ReceiverAgainstDevice, ServerClosingShowsReceiveErrorThenConnectingThenANewConnection) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    // The close-after=3 fault makes the device end the first connection, so the states pass
    // through kTcpReceiveError to a second connect.
    Session session({"--transport", "tcp", "--pattern", "64x48", "--fps", "50", "fault:close-after=3"});
    const std::vector<std::int32_t> expected = {kConnecting, kConnected, kTcpReceiveError, kConnecting,
                                                kConnected};
    ASSERT_TRUE(PumpUntil([&] { return session.States().size() >= expected.size(); }));
    const std::vector<std::int32_t> states = session.States();
    // Only the first five states are compared; more may follow them.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), states.begin()))
        << ::testing::PrintToString(states);
    EXPECT_TRUE(PumpUntil([&] { return session.Frames().size() >= 4; })); // the second connection's too
}

TEST(ReceiverAgainstDevice, StreamFaultsStillGiveWholeFrames) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        const char* fault;
        const char* transport;
        std::uint8_t overTcp;
    };
    // Each fault disturbs the device's stream in its own way; only short-datagrams runs over
    // multicast, so it expects overTcp 0.
    const Case cases[] = {
        {"shuffle-fragments", "tcp", 1}, {"duplicate-fragments", "tcp", 1}, {"interleave-frames", "tcp", 1},
        {"oversize-total", "tcp", 1},    {"foreign-type", "tcp", 1},        {"short-datagrams", "udp", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Session session({"--transport", c.transport, "--pattern", "64x48", "--fps", "50",
                         std::string("fault:") + c.fault});
        EXPECT_TRUE(PumpUntil([&] { return session.Frames().size() >= 6; }));
        session.receiver.Stop();
        session.ExpectWholeFrames(c.overTcp);
    }
}

TEST(ReceiverAgainstDevice, FramesMissingAFragmentArePurgedAsLost) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const std::uint32_t lostBefore = lostFrameCount;
    Session session({"--transport", "tcp", "--pattern", "320x240", "--fps", "0", "fault:drop-fragments"});
    // A partial frame is purged when a frame 197 to 246 numbers later completes; its one missing
    // fragment, a short last one, counts as missing all the same.
    EXPECT_TRUE(PumpUntil([&] { return session.receiver.MissingFragments() > 0; }, std::chrono::seconds(30)));
    // lostFrameCount is process-wide, so it is compared against the snapshot taken before the
    // session.
    EXPECT_GT(lostFrameCount, lostBefore);
}

} // namespace
} // namespace viewer
