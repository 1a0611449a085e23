/*
 * Declares abstract interfaces that hold no data, each with a protected non-virtual destructor, so
 * an object behind one can't be deleted through it and is released through IUnknown instead.
 * IOleWindow is the shared base of the container's in-place site and the control's in-place
 * objects. IViewObject, IViewObject2 and IViewObjectEx each add members to the one before. The
 * constants give verb numbers, option and status bits and hit-test results, and the IIDs at the
 * end pair with the interfaces for QueryInterface.
 */
#pragma once

// The OLE control contract between a container and an in-place, windowed control, with the
// members a container here uses. Windows and device contexts are those of platform/gdi.

#include "platform/com/unknown.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

using gdi::HDC;
using gdi::HWND;
using gdi::LPARAM;
using gdi::LRESULT;
using gdi::RECT;
using gdi::UINT;
using gdi::WPARAM;
using DWORD = std::uint32_t;

// Width and height pair taken by SetExtent and GetExtent on IOleObject and by GetExtent on
// IViewObject2.
struct SIZEL {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
// Passed by value to QueryHitPoint as the point to test.
struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

constexpr DWORD DVASPECT_CONTENT = 1;
// Zero is the primary verb; the standard verbs after it are negative numbers passed to DoVerb.
constexpr std::int32_t OLEIVERB_PRIMARY = 0;
constexpr std::int32_t OLEIVERB_SHOW = -1;
constexpr std::int32_t OLEIVERB_HIDE = -3;
constexpr std::int32_t OLEIVERB_UIACTIVATE = -4;
constexpr std::int32_t OLEIVERB_INPLACEACTIVATE = -5;
// Values for the saveOption argument of Close.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
// Distinct bits that GetMiscStatus combines into its status; for example, 0x100 | 0x20000 is
// 0x20100.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
// Bit reported through GetViewStatus.
constexpr DWORD VIEWSTATUS_OPAQUE = 1;
// Values QueryHitPoint writes to hitResult.
constexpr DWORD HITRESULT_OUTSIDE = 0;
constexpr DWORD HITRESULT_HIT = 3;

struct IAdviseSink : IUnknown {
    // Returns nothing, so a sink cannot report a failure back to its caller.
    virtual void OnViewChange(DWORD aspect, std::int32_t index) = 0;

protected:
    ~IAdviseSink() = default;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(bool enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(bool show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

// The container's side of in-place activation; it gives the parent window through IOleWindow.
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(RECT* position, RECT* clip) = 0;
    virtual HRESULT OnUIDeactivate(bool undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT DoVerb(std::int32_t verb, IOleClientSite* site, HWND parent, const RECT* position) = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT SetExtent(DWORD aspect, const SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;

protected:
    ~IOleObject() = default;
};

// Derives from IOleWindow, so the control's in-place object can also hand out a window.
struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    // The extra out parameter carries the message's own result apart from the HRESULT.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(const void* message) = 0;
    virtual HRESULT OnFrameWindowActivate(bool activate) = 0;
    virtual HRESULT OnDocWindowActivate(bool activate) = 0;
    virtual HRESULT EnableModeless(bool enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

struct IOleControl : IUnknown {
    virtual HRESULT OnMnemonic(const void* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(std::int32_t dispid) = 0;
    virtual HRESULT FreezeEvents(bool freeze) = 0;

protected:
    ~IOleControl() = default;
};

struct IViewObject : IUnknown {
    // Draws the content aspect into `dc` within `bounds` (device units).
    virtual HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;

protected:
    ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
    // Same signature as IOleObject::GetExtent, but offered on the view side.
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;

protected:
    ~IViewObject2() = default;
};

struct IViewObjectEx : IViewObject2 {
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, std::int32_t closeHint,
                                  DWORD* hitResult) = 0;

protected:
    ~IViewObjectEx() = default;
};

// Matched against the iid given to QueryInterface; GUID's defaulted operator== compares all four
// fields.
constexpr IID IID_IOleWindow{0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceSite{0x00000119, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceObject{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceObjectWindowless{
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
constexpr IID IID_IOleInPlaceActiveObject{0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleControl{0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IViewObject{0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IViewObject2{0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IViewObjectEx{0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
constexpr IID IID_IAdviseSink{0x0000010F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
