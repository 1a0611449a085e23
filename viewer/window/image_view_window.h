#pragma once

// The window side of the viewer control: the child window, reception, decoding, drawing and the
// statistics. The COM object wraps one of these; it owns the properties' storage here and forwards
// its accessors to it. All calls on the thread that created the object (the UI thread).

#include "platform/gdi/gdi_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace viewer {

// The properties that reception and drawing read. A null BSTR is held as std::nullopt.
struct ViewerProperties {
    std::optional<std::u16string> serverAddress = u"127.0.0.1";
    std::int16_t serverPort = 10001; // its 16 bits are the TCP port
    std::optional<std::u16string> multicastAddress = u"224.0.0.1";
    std::int16_t recvPort = 10002; // its 16 bits are the UDP port
    std::int16_t debugMode = 0;    // 0 = off, any other value = on
    float drawArea = 1.0f;
};

class ImageViewWindow {
public:
    // Reception idle, ReceiverState 1, statistics rings of 10 entries, no window.
    ImageViewWindow();
    // Destroys the window if it still exists (as Destroy), then frees everything.
    ~ImageViewWindow();
    ImageViewWindow(const ImageViewWindow&) = delete;
    ImageViewWindow& operator=(const ImageViewWindow&) = delete;

    // Addresses and ports are read only when the window is created; DebugMode at each decoded frame
    // and paint; DrawArea at each paint. Changing them repaints nothing.
    ViewerProperties& Properties() { return properties_; }
    const ViewerProperties& Properties() const { return properties_; }

    std::int32_t FpsAverage() const { return fpsAverage_; }
    // Holds `n` and starts both statistics rings afresh: `n` zeroed entries, at most 65536, none when
    // n is below 1 (the rates then read 0.0); the ring index goes back to 0.
    void SetFPSAverage(std::int32_t n);

    // Creates the control's child window in `parent` (a gdi window; gdi::WindowFromWidget gives one
    // for a QWidget) at `position` in the parent's client coordinates. WM_CREATE stops a receiver left
    // from an earlier window, waiting for it, and starts reception with the current properties.
    gdi::HWND Create(gdi::HWND parent, const gdi::RECT& position);
    // Destroys the window: WM_DESTROY stops reception and waits for the receiver thread. Nothing
    // happens when there is no window.
    void Destroy();
    gdi::HWND Window() const { return window_; }

    // The drawing routine: the picture in the DrawArea box, the overlay and the state text. The
    // window's paint path calls it; a container may call it to draw into another device context.
    void Draw(gdi::HDC dc, const gdi::RECT& bounds);

    // The last ReceiverState code the window received; 1 until then.
    std::int32_t ReceiverState() const;

    // Called on the UI thread when a click or the keyboard focus reaches the window; a click gives the
    // window the keyboard focus. The COM object answers by becoming UI-active, which its site learns.
    void SetActivationRequest(std::function<void()> request);

private:
    class Control;
    class ClickAndFocus;
    static constexpr std::int32_t kDefaultFpsAverage = 10;

    ViewerProperties properties_;
    std::int32_t fpsAverage_ = kDefaultFpsAverage;
    std::unique_ptr<Control> control_;
    std::unique_ptr<ClickAndFocus> clickAndFocus_;
    gdi::HWND window_ = nullptr;
};

} // namespace viewer
