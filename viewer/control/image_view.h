/*
 * Declares ImageView, an aggregatable COM object built on ObjectRoot that implements the
 * automation, view, in-place, control, OLE object, persistence and safety interfaces. Its IUnknown
 * calls all go to the controlling unknown, so under an outer object identity and reference counts
 * are the outer's. Interface lookup goes through FindInterface. The fields hold the OLE state that
 * the in-place and view methods share: the site pointers, the activation flags, the advise
 * registration, the extent, the dirty flag and the safety options. The window object does the
 * receiving and drawing.
 */
#pragma once

// The ImageView control: identity, the seven properties, scripting safety, persistence and the
// OLE control contract, around the window side that receives, decodes and draws.

#include "platform/com/object_root.h"
#include "platform/com/object_safety.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "viewer/control/image_view_identity.h"
#include "viewer/window/image_view_window.h"

namespace viewer {

// HIMETRIC extent at construction.
constexpr std::int32_t kDefaultExtent = 5080;
// OLEMISC flags of the content aspect.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

class ImageView final : public ObjectRoot,
                        public IImageView,
                        public IViewObjectEx,
                        public IOleInPlaceObjectWindowless,
                        public IOleInPlaceActiveObject,
                        public IOleControl,
                        public IOleObject,
                        public IPersistStreamInit,
                        public IPersistPropertyBag,
                        public IObjectSafety {
public:
    // Reception idle, ReceiverState 1, the properties at their defaults.
    explicit ImageView(IUnknown* outer);

    // IUnknown: answered by the controlling unknown.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Under aggregation this asks the outer object, so any interface it exposes is returned.
        return Controlling()->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return Controlling()->AddRef(); }
    ULONG Release() override { return Controlling()->Release(); }

    // IDispatch, from the type library.
    HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    HRESULT GetTypeInfo(std::uint32_t index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, std::uint32_t count, LCID locale,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID member, REFIID iid, LCID locale, std::uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, void* exception, std::uint32_t* argumentError) override;

    // IImageView
    HRESULT get_ServerAddress(BSTR* pVal) override;
    HRESULT put_ServerAddress(BSTR newVal) override;
    HRESULT get_ServerPort(std::int16_t* pVal) override;
    HRESULT put_ServerPort(std::int16_t newVal) override;
    HRESULT get_MulticastAddress(BSTR* pVal) override;
    HRESULT put_MulticastAddress(BSTR newVal) override;
    HRESULT get_RecvPort(std::int16_t* pVal) override;
    HRESULT put_RecvPort(std::int16_t newVal) override;
    HRESULT get_FPSAverage(std::int32_t* pVal) override;
    HRESULT put_FPSAverage(std::int32_t newVal) override;
    HRESULT get_DebugMode(std::int16_t* pVal) override;
    HRESULT put_DebugMode(std::int16_t newVal) override;
    HRESULT get_DrawArea(float* pVal) override;
    HRESULT put_DrawArea(float newVal) override;

    // IViewObjectEx
    HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) override;
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    // One method serves both interfaces, and both read extent_.
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override; // also IOleObject's
    HRESULT GetViewStatus(DWORD* status) override;
    HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, std::int32_t closeHint,
                          DWORD* hitResult) override;

    // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(bool enterMode) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const RECT* position, const RECT* clip) override;
    HRESULT ReactivateAndUndo() override;
    HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HRESULT TranslateAccelerator(const void* message) override;
    HRESULT OnFrameWindowActivate(bool activate) override;
    HRESULT OnDocWindowActivate(bool activate) override;
    HRESULT EnableModeless(bool enable) override;

    // IOleControl
    HRESULT OnMnemonic(const void* message) override;
    HRESULT OnAmbientPropertyChange(std::int32_t dispid) override;
    HRESULT FreezeEvents(bool freeze) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(std::int32_t verb, IOleClientSite* site, HWND parent, const RECT* position) override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT SetExtent(DWORD aspect, const SIZEL* size) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, bool clearDirty) override;
    HRESULT GetSizeMax(std::uint64_t* size) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) override;

    // IObjectSafety
    HRESULT GetInterfaceSafetyOptions(REFIID iid, std::uint32_t* supported, std::uint32_t* enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID iid, std::uint32_t mask, std::uint32_t enabled) override;

    // The window side, for the container's tests and the drawing path.
    ImageViewWindow& View() { return view_; }

private:
    // Private, so the object is destroyed only through its reference count and never deleted or
    // placed on the stack.
    ~ImageView() override;
    // Override of ObjectRoot's lookup; null means the interface is not supported.
    IUnknown* FindInterface(REFIID iid) override;

    // Shared by DoVerb and the window's activation request; needs a client site.
    HRESULT InPlaceActivate(std::int32_t verb, HWND parent, const RECT* position);
    HRESULT GetProperty(DISPID id, VARIANT* value);
    HRESULT PutProperty(DISPID id, VARIANT* value);

    ImageViewWindow view_;
    // HIMETRIC units; 5080 is two inches a side. Changed only by SetExtent.
    SIZEL extent_{kDefaultExtent, kDefaultExtent};
    // Only INTERFACESAFE_FOR_UNTRUSTED_CALLER and INTERFACESAFE_FOR_UNTRUSTED_DATA can be set
    // here.
    std::uint32_t safetyOptions_ = 0;
    // Set by SetExtent.
    bool dirty_ = false;
    // Set by SetClientSite, or by DoVerb when none is held.
    ComPtr<IOleClientSite> clientSite_;
    // Held only while inPlaceActive_ is true; InPlaceDeactivate moves it out.
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IAdviseSink> adviseSink_;
    // Stored and returned by SetAdvise and GetAdvise as given.
    DWORD adviseAspects_ = 0;
    DWORD adviseFlags_ = 0;
    // uiActive_ is set only during an in-place activation, and InPlaceDeactivate clears it first,
    // so it is true only while this is.
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
};

} // namespace viewer
