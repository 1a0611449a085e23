/*
 * Hosts one control in place over a whole QWidget, acting as the container's client site and
 * in-place site. Create makes the control through the registry, gives it this site, and feeds it
 * PARAM texts through a memory property bag. It then activates the control in place over the
 * widget's client rectangle. An event filter on the widget sends each resize through
 * OnPosRectChange to the control's SetObjectRects. Close reverses this and also runs from the
 * destructor, so a host never outlives its control's link to it.
 */
#include "host/control_host.h"

#include "platform/com/activation.h"
#include "platform/com/persist.h"
#include "platform/gdi/window.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace host {

namespace {

// The cast to unsigned keeps failure codes, whose top bit is set, from printing with a sign. "0x"
// plus eight digits plus the terminator fits the 16 bytes.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

} // namespace

ControlHost::ControlHost(QWidget& window) : window_(window) {
    window_.installEventFilter(this);
}

ControlHost::~ControlHost() {
    Close();
}

// IUnknown answers with the client-site pointer, so every query for IUnknown gives the same
// identity. A pointer handed out is AddRef'd as COM requires; unknown interfaces clear *out.
HRESULT ControlHost::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
        *out = static_cast<IOleInPlaceSite*>(this);
    else
        return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// `error` collects text across steps, so a refused parameter load is still reported when
// activation succeeds, and the result is then S_FALSE. A control without IPersistPropertyBag gets
// no parameters, and that is not reported.
HRESULT ControlHost::Create(const CLSID& clsid, const Params& params, std::string& error) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, IID_IOleObject, control_.OutVoid());
    if (Failed(hr)) {
        error = "cannot create " + GuidToRegistryString(clsid) + " through the registry: " + Hex(hr);
        return hr;
    }
    control_->SetClientSite(this);

    ComPtr<IPersistPropertyBag> persist;
    ComPtr<IPropertyBag> bag;
    if (Succeeded(control_->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid())) &&
        Succeeded(CreateMemoryPropertyBag(bag.Out()))) {
        // Every value goes in as a BSTR (VT_BSTR), as PARAM values are text. Names are converted
        // to UTF-16 for the bag.
        for (const auto& [name, value] : params) {
            Variant text;
            text.vt = VT_BSTR;
            text.bstrVal = BstrFromUtf8(value);
            const std::u16string wideName = Utf8ToUtf16(name);
            bag->Write(wideName.c_str(), &text);
        }
        // A browser shows the control with whatever parameters it took.
        if (const HRESULT loaded = persist->Load(bag.Get(), nullptr); Failed(loaded))
            error = "the control refused some of its parameters: " + Hex(loaded);
    }

    const RECT bounds = ClientRect();
    // If activation fails, Close releases the control, so the host is left holding nothing and
    // `error` names the activation failure.
    if (hr = control_->DoVerb(OLEIVERB_INPLACEACTIVATE, this, gdi::WindowFromWidget(&window_), &bounds);
        Failed(hr)) {
        error = "cannot activate the control: " + Hex(hr);
        Close();
        return hr;
    }
    return error.empty() ? S_OK : S_FALSE;
}

// Returns at once when there is no control, so calling it again (as the destructor does after an
// explicit Close) is harmless. The order is: deactivate in place, close without saving, drop this
// site, then release the control.
void ControlHost::Close() {
    if (!control_)
        return;
    ComPtr<IOleInPlaceObject> inPlace;
    if (Succeeded(control_->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
        inPlace->InPlaceDeactivate();
    control_->Close(OLECLOSE_NOSAVE);
    control_->SetClientSite(nullptr);
    control_.Reset();
}

HRESULT ControlHost::GetWindow(HWND* window) {
    if (!window)
        return E_POINTER;
    *window = gdi::WindowFromWidget(&window_);
    return S_OK;
}

// The position and the clip are the same rectangle: the whole client area.
HRESULT ControlHost::GetWindowContext(RECT* position, RECT* clip) {
    if (!position || !clip)
        return E_POINTER;
    *position = *clip = ClientRect();
    return S_OK;
}

// The control is given the same rectangle for its position and its clip. Without a control, or
// without IOleInPlaceObject, the change is accepted and ignored.
HRESULT ControlHost::OnPosRectChange(const RECT* position) {
    if (!position)
        return E_POINTER;
    ComPtr<IOleInPlaceObject> inPlace;
    if (control_ && Succeeded(control_->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
        inPlace->SetObjectRects(position, position);
    return S_OK;
}

// Only resizes of the watched widget matter, and only while a control exists. The event is always
// passed on, so the widget still handles it.
bool ControlHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize && control_) {
        const RECT bounds = ClientRect();
        OnPosRectChange(&bounds);
    }
    return QObject::eventFilter(watched, event);
}

// In the widget's own coordinates, so the origin is always 0,0. For example, a 640x480 widget
// gives {0, 0, 640, 480}.
RECT ControlHost::ClientRect() const {
    return RECT{0, 0, window_.width(), window_.height()};
}

} // namespace host
