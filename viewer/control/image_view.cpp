/*
 * Implements ImageView's COM-facing members: interface lookup, IDispatch through the dispatcher
 * built from the type library, the seven property accessors and IObjectSafety. String properties
 * live in the window's properties as optional UTF-16 strings, so a null BSTR and an empty BSTR
 * stay distinct. Numeric accessors copy values straight through, and put_FPSAverage goes through
 * the window's setter instead of the properties.
 */
#include "viewer/control/image_view.h"

#include "viewer/control/image_view_dispatch.h"

#include <new>

namespace viewer {

namespace {

// A BSTR held as whole UTF-16 units; a null BSTR as no string.
HRESULT StoreString(std::optional<std::u16string>& held, BSTR text) {
    if (!text) {
        held.reset();
        return S_OK;
    }
    try {
        // Built from SysStringLen, so embedded NUL units are kept.
        held.emplace(text, SysStringLen(text));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// A new copy for the caller to free, or a null BSTR when no string is held.
HRESULT CopyString(const std::optional<std::u16string>& held, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!held)
        return S_OK;
    *out = SysAllocStringLen(held->data(), static_cast<std::uint32_t>(held->size()));
    // A failed allocation leaves the out pointer null.
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <typename T> HRESULT CopyValue(T value, T* out) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Turns each interface base pointer into an IUnknown* for FindInterface to return.
IUnknown* AsUnknown(IUnknown* face) {
    return face;
}

} // namespace

// As a stock control does: a click or the focus makes the control UI-active, and its site hears of it.
ImageView::ImageView(IUnknown* outer) : ObjectRoot(outer) {
    // The callback captures this and acts only while the control is in place but not yet
    // UI-active.
    view_.SetActivationRequest([this] {
        if (inPlaceActive_ && !uiActive_)
            InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr, nullptr);
    });
}

ImageView::~ImageView() = default;

// The order of the control's QueryInterface list.
IUnknown* ImageView::FindInterface(REFIID iid) {
    // IDispatch maps to IImageView because the interface is dual; each IID is answered by the base
    // that implements it, and any other IID gets null.
    if (iid == IID_IImageView || iid == IID_IDispatch)
        return AsUnknown(static_cast<IImageView*>(this));
    if (iid == IID_IViewObjectEx || iid == IID_IViewObject2 || iid == IID_IViewObject)
        return AsUnknown(static_cast<IViewObjectEx*>(this));
    if (iid == IID_IOleInPlaceObjectWindowless || iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)
        return AsUnknown(static_cast<IOleInPlaceObjectWindowless*>(this));
    if (iid == IID_IOleInPlaceActiveObject)
        return AsUnknown(static_cast<IOleInPlaceActiveObject*>(this));
    if (iid == IID_IOleControl)
        return AsUnknown(static_cast<IOleControl*>(this));
    if (iid == IID_IOleObject)
        return AsUnknown(static_cast<IOleObject*>(this));
    if (iid == IID_IPersistStreamInit || iid == IID_IPersist)
        return AsUnknown(static_cast<IPersistStreamInit*>(this));
    if (iid == IID_IPersistPropertyBag)
        return AsUnknown(static_cast<IPersistPropertyBag*>(this));
    if (iid == IID_IObjectSafety)
        return AsUnknown(static_cast<IObjectSafety*>(this));
    return nullptr;
}

HRESULT ImageView::GetTypeInfoCount(std::uint32_t* count) {
    if (!count)
        return E_POINTER;
    *count = ImageViewDispatch() ? 1 : 0;
    return S_OK;
}

HRESULT ImageView::GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** info) {
    const auto* dispatch = ImageViewDispatch();
    if (!dispatch)
        return TYPE_E_CANTLOADLIBRARY;
    return dispatch->GetTypeInfo(index, info);
}

HRESULT ImageView::GetIDsOfNames(REFIID, LPOLESTR* names, std::uint32_t count, LCID, DISPID* ids) {
    const auto* dispatch = ImageViewDispatch();
    if (!dispatch)
        return TYPE_E_CANTLOADLIBRARY;
    return IdsOfNames(dispatch->Interface(), names, count, ids);
}

HRESULT ImageView::Invoke(DISPID member, REFIID, LCID, std::uint16_t flags, DISPPARAMS* params,
                          VARIANT* result, void*, std::uint32_t* argumentError) {
    const auto* dispatch = ImageViewDispatch();
    if (!dispatch)
        return TYPE_E_CANTLOADLIBRARY;
    // The dispatcher calls this object's IImageView accessors through its accessor table.
    return dispatch->Invoke(this, member, flags, params, result, argumentError);
}

HRESULT ImageView::get_ServerAddress(BSTR* pVal) {
    return CopyString(view_.Properties().serverAddress, pVal);
}
HRESULT ImageView::put_ServerAddress(BSTR newVal) {
    return StoreString(view_.Properties().serverAddress, newVal);
}
HRESULT ImageView::get_ServerPort(std::int16_t* pVal) {
    return CopyValue(view_.Properties().serverPort, pVal);
}
HRESULT ImageView::put_ServerPort(std::int16_t newVal) {
    view_.Properties().serverPort = newVal;
    return S_OK;
}
HRESULT ImageView::get_MulticastAddress(BSTR* pVal) {
    return CopyString(view_.Properties().multicastAddress, pVal);
}
HRESULT ImageView::put_MulticastAddress(BSTR newVal) {
    return StoreString(view_.Properties().multicastAddress, newVal);
}
HRESULT ImageView::get_RecvPort(std::int16_t* pVal) {
    return CopyValue(view_.Properties().recvPort, pVal);
}
HRESULT ImageView::put_RecvPort(std::int16_t newVal) {
    view_.Properties().recvPort = newVal;
    return S_OK;
}
HRESULT ImageView::get_FPSAverage(std::int32_t* pVal) {
    return CopyValue(view_.FpsAverage(), pVal);
}

// Any count is held as given; the statistics keep their rings within bounds whatever a page asks for.
HRESULT ImageView::put_FPSAverage(std::int32_t newVal) {
    view_.SetFPSAverage(newVal);
    return S_OK;
}
HRESULT ImageView::get_DebugMode(std::int16_t* pVal) {
    return CopyValue(view_.Properties().debugMode, pVal);
}
HRESULT ImageView::put_DebugMode(std::int16_t newVal) {
    view_.Properties().debugMode = newVal;
    return S_OK;
}
HRESULT ImageView::get_DrawArea(float* pVal) {
    return CopyValue(view_.Properties().drawArea, pVal);
}
HRESULT ImageView::put_DrawArea(float newVal) {
    view_.Properties().drawArea = newVal;
    return S_OK;
}

HRESULT ImageView::GetInterfaceSafetyOptions(REFIID iid, std::uint32_t* supported, std::uint32_t* enabled) {
    if (!supported || !enabled)
        return E_POINTER;
    ComPtr<IUnknown> face;
    // Options are reported only for interfaces the controlling unknown answers; any other gets
    // zeros and the query's error.
    if (const HRESULT hr = Controlling()->QueryInterface(iid, face.OutVoid()); Failed(hr)) {
        *supported = 0;
        *enabled = 0;
        return hr;
    }
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = safetyOptions_;
    return S_OK;
}

HRESULT ImageView::SetInterfaceSafetyOptions(REFIID iid, std::uint32_t mask, std::uint32_t enabled) {
    ComPtr<IUnknown> face;
    if (Failed(Controlling()->QueryInterface(iid, face.OutVoid())))
        return E_NOINTERFACE;
    // Any mask bit beyond the two supported flags is refused, leaving the options unchanged.
    if (mask & ~(INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA))
        return E_FAIL;
    // Masked bits take the new value and the others are kept: with CALLER set, mask DATA and
    // enabled DATA give CALLER|DATA; mask CALLER and enabled 0 then leave DATA.
    safetyOptions_ = (mask & enabled) | (~mask & safetyOptions_);
    return S_OK;
}

} // namespace viewer
