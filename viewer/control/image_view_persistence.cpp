#include "viewer/control/image_view.h"
#include "viewer/control/property_stream.h"

namespace viewer {

namespace {

// The property map after _cx and _cy: each property's persisted name is its dispid's.
constexpr const char16_t* kPropertyNames[kPersistedProperties] = {
    u"ServerAddress", u"ServerPort", u"MulticastAddress", u"RecvPort",
    u"FPSAverage",    u"DebugMode",  u"DrawArea",
};

DISPID DispidAt(std::size_t index) {
    return static_cast<DISPID>(index + 1);
}

} // namespace

HRESULT ImageView::GetProperty(DISPID id, VARIANT* value) {
    DISPPARAMS none;
    return Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

HRESULT ImageView::PutProperty(DISPID id, VARIANT* value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{value, &named, 1, 1};
    return Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT ImageView::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ImageView;
    return S_OK;
}

HRESULT ImageView::IsDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

HRESULT ImageView::InitNew() {
    return S_OK;
}

// The whole stream is read and every value converted to its property's type before anything is
// set, so a stream that fails leaves the control as it was.
HRESULT ImageView::Load(IStream* stream) {
    PersistedState state;
    if (const HRESULT hr = ReadPersistedState(stream, state); Failed(hr))
        return hr;
    for (std::size_t i = 0; i < kPersistedProperties; ++i) {
        Variant current;
        if (const HRESULT hr = GetProperty(DispidAt(i), &current); Failed(hr))
            return hr;
        if (const HRESULT hr = VariantChangeType(&state.properties[i], &state.properties[i], 0, current.vt);
            Failed(hr))
            return hr;
    }
    extent_ = {static_cast<std::int32_t>(state.cx), static_cast<std::int32_t>(state.cy)};
    for (std::size_t i = 0; i < kPersistedProperties; ++i)
        if (const HRESULT hr = PutProperty(DispidAt(i), &state.properties[i]); Failed(hr))
            return hr;
    return S_OK;
}

HRESULT ImageView::Save(IStream* stream, bool clearDirty) {
    PersistedState state;
    state.cx = static_cast<std::uint32_t>(extent_.cx);
    state.cy = static_cast<std::uint32_t>(extent_.cy);
    for (std::size_t i = 0; i < kPersistedProperties; ++i)
        if (const HRESULT hr = GetProperty(DispidAt(i), &state.properties[i]); Failed(hr))
            return hr;
    const HRESULT hr = WritePersistedState(stream, state);
    if (Succeeded(hr) && clearDirty)
        dirty_ = false;
    return hr;
}

HRESULT ImageView::GetSizeMax(std::uint64_t* size) {
    if (!size)
        return E_POINTER;
    PersistedState state;
    for (std::size_t i = 0; i < kPersistedProperties; ++i)
        if (const HRESULT hr = GetProperty(DispidAt(i), &state.properties[i]); Failed(hr))
            return hr;
    *size = PersistedSize(state);
    return S_OK;
}

// The page's PARAMs arrive here. A name the bag does not hold, or a value it cannot give in the
// property's type, is passed over and the property keeps its value. A setter that fails does not
// stop the others; the first failure is returned once every PARAM has been tried.
HRESULT ImageView::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag)
        return E_POINTER;
    std::int32_t* extent[] = {&extent_.cx, &extent_.cy};
    const char16_t* extentNames[] = {u"_cx", u"_cy"};
    for (int i = 0; i < 2; ++i) {
        Variant value;
        value.vt = VT_UI4;
        if (Succeeded(bag->Read(extentNames[i], &value, log)) && value.vt == VT_UI4)
            *extent[i] = static_cast<std::int32_t>(value.ulVal);
    }
    HRESULT result = S_OK;
    for (std::size_t i = 0; i < kPersistedProperties; ++i) {
        Variant current;
        if (const HRESULT hr = GetProperty(DispidAt(i), &current); Failed(hr))
            return hr;
        Variant value;
        value.vt = current.vt;
        if (Failed(bag->Read(kPropertyNames[i], &value, log)) || value.vt != current.vt)
            continue;
        if (const HRESULT hr = PutProperty(DispidAt(i), &value); Failed(hr) && Succeeded(result))
            result = hr;
    }
    return result;
}

HRESULT ImageView::Save(IPropertyBag* bag, bool clearDirty, bool) {
    if (!bag)
        return E_POINTER;
    const std::int32_t extent[] = {extent_.cx, extent_.cy};
    const char16_t* extentNames[] = {u"_cx", u"_cy"};
    for (int i = 0; i < 2; ++i) {
        Variant value;
        value.vt = VT_UI4;
        value.ulVal = static_cast<std::uint32_t>(extent[i]);
        if (const HRESULT hr = bag->Write(extentNames[i], &value); Failed(hr))
            return hr;
    }
    for (std::size_t i = 0; i < kPersistedProperties; ++i) {
        Variant value;
        if (const HRESULT hr = GetProperty(DispidAt(i), &value); Failed(hr))
            return hr;
        if (const HRESULT hr = bag->Write(kPropertyNames[i], &value); Failed(hr))
            return hr;
    }
    if (clearDirty)
        dirty_ = false;
    return S_OK;
}

} // namespace viewer
