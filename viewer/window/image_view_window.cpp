#include "viewer/window/image_view_window.h"

#include "platform/gdi/tick_count.h"
#include "platform/gdi/window.h"
#include "viewer/display/frame_decoder.h"
#include "viewer/display/frame_drawing.h"
#include "viewer/display/frame_queue.h"
#include "viewer/display/picture.h"
#include "viewer/display/statistics.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/viewer_messages.h"

#include <QEvent>
#include <QWidget>

namespace viewer {
namespace {

// A frame still travelling in a WM_FRAME_READY when its window went is freed here.
void FreeDroppedFrame(gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) {
    if (message == WM_FRAME_READY)
        delete reinterpret_cast<ReceivedFrame*>(lParam);
}

} // namespace

// Everything behind the window: its message handling, the receiver, the frame queue, the picture and
// the statistics.
class ImageViewWindow::Control final : public gdi::WindowProcedure {
public:
    explicit Control(const ViewerProperties& properties) : properties_(properties) {}

    gdi::LRESULT HandleMessage(gdi::HWND window, gdi::UINT message, gdi::WPARAM,
                               gdi::LPARAM lParam) override {
        switch (message) {
        case gdi::WM_CREATE:
            OnCreate(window);
            return 0;
        case gdi::WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_FRAME_READY:
            // The frame is ours from here; the queue holds it until the decoder takes it.
            queue_.Append(reinterpret_cast<ReceivedFrame*>(lParam));
            gdi::PostMessage(window, WM_FRAME_DECODE, 0, 0);
            return 0;
        case WM_FRAME_DECODE:
            OnFrameDecode(window);
            return 0;
        case WM_RECEIVER_STATE:
            OnReceiverState(window, static_cast<std::int32_t>(lParam));
            return 0;
        default:
            return 0;
        }
    }

    void Paint(gdi::HDC dc, const gdi::RECT& bounds) override { Draw(dc, bounds); }

    void Draw(gdi::HDC dc, const gdi::RECT& bounds) {
        DrawState state;
        state.drawArea = properties_.drawArea;
        state.debugMode = properties_.debugMode != 0;
        state.receiverState = receiverState_;
        state.tcpConnected = receiver_.TcpConnected();
        state.packetCount = receiver_.PacketCount();
        state.missingFragments = receiver_.MissingFragments();
        state.statsText = statistics_.statsText;
        DrawFrame(dc, bounds, picture_, state);
    }

    Statistics& Statistics() { return statistics_; }
    std::int32_t ReceiverState() const { return receiverState_; }

private:
    void OnCreate(gdi::HWND window) {
        // Stopping first ends a receiver left from an earlier window, connect included.
        receiver_.Stop();
        picture_.Forget();
        picture_.DeleteMemoryDC();
        statistics_.ZeroRings();
        receiver_.Configure(properties_.serverAddress, static_cast<std::uint16_t>(properties_.serverPort),
                            properties_.multicastAddress, static_cast<std::uint16_t>(properties_.recvPort));
        receiver_.Start(window);
        picture_.CreateMemoryDC();
    }

    void OnDestroy() {
        receiver_.Stop();
        picture_.Forget();
        picture_.DeleteMemoryDC();
        // Frames nobody will decode; those still in posted messages are freed with the messages.
        queue_.Clear();
    }

    void OnFrameDecode(gdi::HWND window) {
        std::unique_ptr<ReceivedFrame> frame = queue_.TakeNewest(statistics_.skippedFrames);
        if (!frame)
            return; // older frames went with an earlier decode
        statistics_.shownLostFrames = frame->lostFrames;
        const DecodeOutcome outcome = DecodeFrame(frame->data.get(), frame->size, picture_);
        if (outcome == DecodeOutcome::kDropped)
            return; // the previous picture stays as it is
        if (outcome == DecodeOutcome::kNewSize)
            statistics_.ZeroRings();
        if (outcome != DecodeOutcome::kNoPicture && properties_.debugMode != 0)
            statistics_.Measure(gdi::GetTickCount(), frame->size, frame->overTcp != 0);
        gdi::InvalidateRect(window, nullptr, outcome != DecodeOutcome::kShown);
    }

    void OnReceiverState(gdi::HWND window, std::int32_t code) {
        receiverState_ = code;
        if (code != kConnected) {
            picture_.Forget();
            statistics_.ZeroRings();
        }
        gdi::InvalidateRect(window, nullptr, true);
    }

    const ViewerProperties& properties_;
    std::int32_t receiverState_ = kConnecting;
    FrameQueue queue_;
    Picture picture_;
    viewer::Statistics statistics_{ImageViewWindow::kDefaultFpsAverage};
    StreamReceiver receiver_;
};

// Watches the window's widget for what the stock control handling answers: a click (activation,
// with the focus the widget takes on it) and the keyboard focus arriving.
class ImageViewWindow::ClickAndFocus final : public QObject {
public:
    std::function<void()> request;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) && request)
            request();
        return QObject::eventFilter(watched, event);
    }
};

ImageViewWindow::ImageViewWindow()
    : control_(std::make_unique<Control>(properties_)), clickAndFocus_(std::make_unique<ClickAndFocus>()) {}

void ImageViewWindow::SetActivationRequest(std::function<void()> request) {
    clickAndFocus_->request = std::move(request);
}

ImageViewWindow::~ImageViewWindow() {
    Destroy();
}

void ImageViewWindow::SetFPSAverage(std::int32_t n) {
    control_->Statistics().Resize(n);
    fpsAverage_ = n;
}

gdi::HWND ImageViewWindow::Create(gdi::HWND parent, const gdi::RECT& position) {
    Destroy();
    window_ = gdi::CreateChildWindow(parent, position, *control_, FreeDroppedFrame);
    if (QWidget* widget = gdi::WidgetFromWindow(window_)) {
        widget->setFocusPolicy(Qt::ClickFocus);
        widget->installEventFilter(clickAndFocus_.get());
    }
    return window_;
}

void ImageViewWindow::Destroy() {
    if (window_ == nullptr)
        return;
    const gdi::HWND window = window_;
    window_ = nullptr;
    gdi::DestroyWindow(window);
}

void ImageViewWindow::Draw(gdi::HDC dc, const gdi::RECT& bounds) {
    control_->Draw(dc, bounds);
}

std::int32_t ImageViewWindow::ReceiverState() const {
    return control_->ReceiverState();
}

} // namespace viewer
