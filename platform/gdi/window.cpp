#include "platform/gdi/window.h"

#include "platform/gdi/device_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <mutex>
#include <unordered_map>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define VX_THREAD_SANITIZER 1
#endif
#endif

namespace gdi {
namespace {

// Qt's event queue is not built with ThreadSanitizer, so it cannot see that posting an event
// publishes what the posting thread wrote before (the message and the frame it carries). These
// say so; they are empty in other builds.
void PublishedByPost([[maybe_unused]] const void* event) {
#ifdef VX_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(event));
#endif
}

void ReceivedFromPost([[maybe_unused]] const void* event) {
#ifdef VX_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(event));
#endif
}

class ChildWindow;

// Every window a handle was given out for. PostMessage finds the widget under the mutex, and a
// window leaves the table under the same mutex before its widget goes, so a post never reaches a
// deleted widget.
struct WindowTable {
    struct Entry {
        QWidget* widget = nullptr;
        ChildWindow* child = nullptr; // null for a widget made elsewhere
    };
    std::mutex mutex;
    std::unordered_map<HWND, Entry> windows;
    std::uintptr_t lastHandle = 0;

    HWND Add(QWidget* widget, ChildWindow* child) {
        std::lock_guard guard(mutex);
        const HWND handle = reinterpret_cast<HWND>(++lastHandle);
        windows.emplace(handle, Entry{widget, child});
        return handle;
    }
    void Remove(HWND handle) {
        std::lock_guard guard(mutex);
        windows.erase(handle);
    }
    Entry Find(HWND handle) {
        std::lock_guard guard(mutex);
        const auto found = windows.find(handle);
        return found == windows.end() ? Entry{} : found->second;
    }
};

WindowTable& Windows() {
    static WindowTable table;
    return table;
}

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

QEvent::Type PostedMessageType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A queued message. If it is deleted without being handled (its window went first, or the
// application ended), its payload is handed to the window's DroppedMessageProc.
class PostedMessage final : public QEvent {
public:
    PostedMessage(UINT message, WPARAM wParam, LPARAM lParam, DroppedMessageProc dropped)
        : QEvent(PostedMessageType()), message(message), wParam(wParam), lParam(lParam), dropped_(dropped) {}
    ~PostedMessage() override {
        ReceivedFromPost(this);
        if (!handled && dropped_ != nullptr)
            dropped_(message, wParam, lParam);
    }

    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;
    bool handled = false;

private:
    DroppedMessageProc dropped_;
};

class ChildWindow final : public QWidget {
public:
    ChildWindow(QWidget* parent, WindowProcedure& procedure, DroppedMessageProc dropped)
        : QWidget(parent), procedure_(procedure), dropped_(dropped) {
        // Painting decides itself whether to erase, so that ordinary frames repaint without it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::ArrowCursor);
        handle_ = Windows().Add(this, this);
    }

    ~ChildWindow() override {
        procedure_.HandleMessage(handle_, WM_DESTROY, 0, 0);
        Windows().Remove(handle_);
        // ~QObject deletes the events still queued for this widget; they report themselves dropped.
    }

    HWND Handle() const { return handle_; }
    DroppedMessageProc Dropped() const { return dropped_; }
    void RequestErase() { erasePending_ = true; }

protected:
    bool event(QEvent* event) override {
        ReceivedFromPost(event);
        if (event->type() != PostedMessageType())
            return QWidget::event(event);
        auto* posted = static_cast<PostedMessage*>(event);
        posted->handled = true;
        if (Hook())
            Hook()(handle_, posted->message, posted->wParam, posted->lParam);
        procedure_.HandleMessage(handle_, posted->message, posted->wParam, posted->lParam);
        return true;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (erasePending_) {
            painter.fillRect(rect(), palette().color(QPalette::Base));
            erasePending_ = false;
        }
        DeviceContext dc(painter);
        procedure_.Paint(&dc, RECT{0, 0, width(), height()});
    }

    void resizeEvent(QResizeEvent* event) override {
        erasePending_ = true; // redrawn whole, as a window of a class with CS_HREDRAW | CS_VREDRAW
        update();
        QWidget::resizeEvent(event);
    }

private:
    WindowProcedure& procedure_;
    DroppedMessageProc dropped_;
    HWND handle_ = nullptr;
    bool erasePending_ = true;
};

} // namespace

HWND CreateChildWindow(HWND parent, const RECT& position, WindowProcedure& procedure,
                       DroppedMessageProc dropped) {
    auto* window = new ChildWindow(WidgetFromWindow(parent), procedure, dropped);
    window->setGeometry(position.left, position.top, position.right - position.left,
                        position.bottom - position.top);
    const HWND handle = window->Handle();
    if (procedure.HandleMessage(handle, WM_CREATE, 0, 0) == -1) {
        delete window;
        return nullptr;
    }
    window->show();
    return handle;
}

void DestroyWindow(HWND window) {
    const WindowTable::Entry entry = Windows().Find(window);
    delete entry.child;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowTable& table = Windows();
    std::lock_guard guard(table.mutex);
    const auto found = table.windows.find(window);
    if (found == table.windows.end() || found->second.child == nullptr)
        return false;
    auto* posted = new PostedMessage(message, wParam, lParam, found->second.child->Dropped());
    PublishedByPost(posted);
    QCoreApplication::postEvent(found->second.child, posted);
    return true;
}

void SetMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
}

void InvalidateRect(HWND window, const RECT* rect, bool erase) {
    const WindowTable::Entry entry = Windows().Find(window);
    if (entry.child == nullptr)
        return;
    if (erase)
        entry.child->RequestErase();
    if (rect == nullptr)
        entry.child->update();
    else
        entry.child->update(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

bool GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetFromWindow(window);
    if (widget == nullptr)
        return false;
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return true;
}

bool MoveWindow(HWND window, const RECT& position) {
    QWidget* widget = WidgetFromWindow(window);
    if (widget == nullptr)
        return false;
    widget->setGeometry(position.left, position.top, position.right - position.left,
                        position.bottom - position.top);
    return true;
}

bool IsWindow(HWND window) {
    return Windows().Find(window).widget != nullptr;
}

HWND WindowFromWidget(QWidget* widget) {
    WindowTable& table = Windows();
    {
        std::lock_guard guard(table.mutex);
        for (const auto& [handle, entry] : table.windows) {
            if (entry.widget == widget)
                return handle;
        }
    }
    const HWND handle = table.Add(widget, nullptr);
    QObject::connect(widget, &QObject::destroyed, [handle] { Windows().Remove(handle); });
    return handle;
}

QWidget* WidgetFromWindow(HWND window) {
    return window == nullptr ? nullptr : Windows().Find(window).widget;
}

} // namespace gdi
