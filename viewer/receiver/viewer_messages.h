#pragma once

// The private window messages through which the receiver threads reach the control's window, and
// the codes of WM_RECEIVER_STATE.

#include "platform/gdi/gdi_types.h"

#include <cstdint>

namespace viewer {

// lParam: a ReceivedFrame*, whose ownership passes with the message (transfer full).
constexpr gdi::UINT WM_FRAME_READY = gdi::WM_USER + 1;
// Posted by the window to itself; wParam and lParam 0.
constexpr gdi::UINT WM_FRAME_DECODE = gdi::WM_USER + 2;
// lParam: a ReceiverState code.
constexpr gdi::UINT WM_RECEIVER_STATE = gdi::WM_USER + 3;

enum ReceiverState : std::int32_t {
    kConnected = 0,
    kConnecting = 1,
    kTcpSocketError = 2,
    kUdpSocketError = 3,
    kUdpBindError = 4,
    kMulticastError = 5,
    kUdpReceiveError = 6,
    kTcpReceiveError = 7,
};

} // namespace viewer
