#pragma once

// Child windows with a message procedure, posted messages and invalidation, on Qt widgets.

#include "platform/gdi/gdi_types.h"

#include <functional>

class QWidget;

namespace gdi {

// What a window does with its messages. WM_CREATE and WM_DESTROY are sent (handled before
// CreateChildWindow returns, and while the window is being destroyed); the others arrive posted.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The paint path: the device context of the window and its client bounds. The region asked
    // for has already been erased when an erase was pending.
    virtual void Paint(HDC dc, const RECT& bounds) = 0;
};

// Called for a message that was posted but never handled because its window was destroyed first;
// whatever the message carries must be freed here.
using DroppedMessageProc = void (*)(UINT message, WPARAM wParam, LPARAM lParam);

// A visible child of `parent` (null: a top-level window) at `position` in the parent's client
// coordinates. Its background is erased with the system window colour, it shows the arrow cursor and
// it is redrawn whole when resized. Returns null when WM_CREATE answered -1. UI thread only.
HWND CreateChildWindow(HWND parent, const RECT& position, WindowProcedure& procedure,
                       DroppedMessageProc dropped);

// Sends WM_DESTROY, then removes the window; messages still queued for it go to its
// DroppedMessageProc. Deleting the window's widget by other means (its parent going) does the same.
void DestroyWindow(HWND window);

// Queues a message for the window from any thread. False when no such window exists: the message is
// not queued and whatever it carries stays with the caller.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sees every posted message just before its window handles it, as a message hook of the thread
// does (WH_GETMESSAGE): a container follows what the control it holds is told. One hook per
// process; an empty one removes it. UI thread only.
using MessageHook = std::function<void(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;
void SetMessageHook(MessageHook hook);

// Asks for a repaint of the whole window (`rect` null) or of `rect`, erasing the background first if
// `erase`. UI thread only.
void InvalidateRect(HWND window, const RECT* rect, bool erase);

bool GetClientRect(HWND window, RECT* rect);
bool MoveWindow(HWND window, const RECT& position);
bool IsWindow(HWND window);

// The handle of a widget made elsewhere (a container's window), so it can be a parent.
HWND WindowFromWidget(QWidget* widget);
// The widget behind a handle, or null when the window is gone. UI thread only.
QWidget* WidgetFromWindow(HWND window);

} // namespace gdi
