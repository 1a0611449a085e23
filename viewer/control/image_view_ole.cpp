// The OLE control contract as a stock control framework gives it: a windowed, inside-out control
// that is activated in place in the window its site names, and drawn by its window's paint path or
// by a container through IViewObject.

#include "platform/gdi/window.h"
#include "viewer/control/image_view.h"

namespace viewer {

HRESULT ImageView::SetClientSite(IOleClientSite* site) {
    // Replaces whatever site is held; DoVerb keeps a site of its own only when none is held here.
    clientSite_.Retain(site);
    return S_OK;
}

HRESULT ImageView::GetClientSite(IOleClientSite** site) {
    if (!site)
        return E_POINTER;
    *site = clientSite_.Get();
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT ImageView::Close(DWORD) {
    // The save option is ignored; closing only ends in-place activity.
    InPlaceDeactivate();
    return S_OK;
}

HRESULT ImageView::DoVerb(std::int32_t verb, IOleClientSite* site, HWND parent, const RECT* position) {
    // The site passed in is adopted only when none is held, so an earlier SetClientSite wins.
    if (site && !clientSite_)
        clientSite_.Retain(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(verb, parent, position);
    case OLEIVERB_HIDE:
        // Hiding leaves UI activity only; the window and in-place state remain.
        return UIDeactivate();
    default:
        // An unknown positive verb gets OLEOBJ_S_INVALIDVERB and a negative one E_NOTIMPL: verb 3
        // gives the first, -7 the second.
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

// The control is always windowed: its window is a child of the window the site gives.
HRESULT ImageView::InPlaceActivate(std::int32_t verb, HWND parent, const RECT* position) {
    if (!clientSite_)
        return E_UNEXPECTED;
    // The site is asked and told only on the first activation; a refusal leaves the control
    // inactive.
    if (!inPlaceActive_) {
        ComPtr<IOleInPlaceSite> site;
        if (const HRESULT hr = clientSite_->QueryInterface(IID_IOleInPlaceSite, site.OutVoid()); Failed(hr))
            return hr;
        if (site->CanInPlaceActivate() != S_OK)
            return E_FAIL;
        site->OnInPlaceActivate();
        inPlaceSite_ = std::move(site);
        inPlaceActive_ = true;
    }
    RECT bounds, clip;
    // If the site gives no window context, both rectangles are zero; an explicit position still
    // overrides the bounds.
    if (Failed(inPlaceSite_->GetWindowContext(&bounds, &clip)))
        bounds = clip = RECT{};
    if (position)
        bounds = *position;
    // Without a parent from the caller or the site, the window is created with a null parent.
    if (!parent && Failed(inPlaceSite_->GetWindow(&parent)))
        parent = nullptr;
    // The window is created on the first activation; later ones only move it.
    if (!view_.Window()) {
        if (!view_.Create(parent, bounds)) {
            // Undoes the in-place activation so the site also hears OnInPlaceDeactivate.
            InPlaceDeactivate();
            return E_FAIL;
        }
    } else {
        gdi::MoveWindow(view_.Window(), bounds);
    }
    // Only UIACTIVATE and PRIMARY make the control UI-active, and the site hears OnUIActivate once
    // until UIDeactivate.
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
    }
    // Called on every successful activation, including repeats.
    clientSite_->ShowObject();
    return S_OK;
}

HRESULT ImageView::InPlaceDeactivate() {
    if (!inPlaceActive_)
        return S_OK;
    // UI deactivation comes first, while inPlaceSite_ is still held, so the site hears
    // OnUIDeactivate before OnInPlaceDeactivate.
    UIDeactivate();
    inPlaceActive_ = false;
    view_.Destroy();
    // inPlaceSite_ is empty and inPlaceActive_ false before the site is called, so a nested
    // deactivation returns at once.
    ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite_);
    site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT ImageView::UIDeactivate() {
    if (!uiActive_)
        return S_OK;
    uiActive_ = false;
    if (inPlaceSite_)
        inPlaceSite_->OnUIDeactivate(false);
    return S_OK;
}

HRESULT ImageView::SetObjectRects(const RECT* position, const RECT*) {
    if (!position)
        return E_POINTER;
    // Before activation the rectangle is ignored; the clip rectangle is always ignored.
    if (view_.Window())
        gdi::MoveWindow(view_.Window(), *position);
    return S_OK;
}

HRESULT ImageView::GetWindow(HWND* window) {
    if (!window)
        return E_POINTER;
    *window = view_.Window();
    // E_FAIL before activation and after deactivation, when there is no window.
    return *window ? S_OK : E_FAIL;
}

HRESULT ImageView::ContextSensitiveHelp(bool) {
    return E_NOTIMPL;
}
HRESULT ImageView::ReactivateAndUndo() {
    return E_NOTIMPL;
}
// A windowed control gets its messages through its window, never from the container.
HRESULT ImageView::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return S_FALSE;
}
HRESULT ImageView::TranslateAccelerator(const void*) {
    return S_FALSE;
}
HRESULT ImageView::OnFrameWindowActivate(bool) {
    return S_OK;
}
HRESULT ImageView::OnDocWindowActivate(bool) {
    return S_OK;
}
HRESULT ImageView::EnableModeless(bool) {
    return S_OK;
}
HRESULT ImageView::OnMnemonic(const void*) {
    return E_NOTIMPL;
}
HRESULT ImageView::OnAmbientPropertyChange(std::int32_t) {
    return S_OK;
}
HRESULT ImageView::FreezeEvents(bool) {
    return S_OK;
}

HRESULT ImageView::GetUserClassID(CLSID* clsid) {
    // The user class is the class itself.
    return GetClassID(clsid);
}

HRESULT ImageView::SetExtent(DWORD aspect, const SIZEL* size) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Any size is stored as given, and the object is marked dirty.
    extent_ = *size;
    dirty_ = true;
    return S_OK;
}

HRESULT ImageView::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    *size = extent_;
    return S_OK;
}

HRESULT ImageView::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status)
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

HRESULT ImageView::Draw(DWORD aspect, HDC dc, const RECT* bounds) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!dc || !bounds)
        return E_INVALIDARG;
    // Draws into the caller's device context within the given bounds.
    view_.Draw(dc, *bounds);
    return S_OK;
}

HRESULT ImageView::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // The aspects and flags are stored as given.
    adviseSink_.Retain(sink);
    adviseAspects_ = aspects;
    adviseFlags_ = flags;
    return S_OK;
}

HRESULT ImageView::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    // Each out pointer is optional; the null ones are skipped.
    if (aspects)
        *aspects = adviseAspects_;
    if (flags)
        *flags = adviseFlags_;
    if (sink) {
        *sink = adviseSink_.Get();
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

HRESULT ImageView::GetViewStatus(DWORD* status) {
    if (!status)
        return E_POINTER;
    *status = 0; // the picture need not cover the whole window
    return S_OK;
}

HRESULT ImageView::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, std::int32_t,
                                 DWORD* hitResult) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!bounds || !hitResult)
        return E_POINTER;
    // The right and bottom edges lie outside: with left 0 and right 100, x = 100 misses.
    const bool inside = location.x >= bounds->left && location.x < bounds->right &&
                        location.y >= bounds->top && location.y < bounds->bottom;
    *hitResult = inside ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

} // namespace viewer
