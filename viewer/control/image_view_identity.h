#pragma once

// The identifiers of the ImageView control, its interface and its type library (as in T4.idl).

#include "platform/com/dispatch.h"

namespace viewer {

constexpr CLSID CLSID_ImageView{0x8B0BF413, 0xD973, 0x4498, {0x87, 0xAD, 0xC5, 0xB2, 0xE4, 0x4D, 0x70, 0x95}};
constexpr IID IID_IImageView{0x433EE6EB, 0x1A18, 0x444E, {0xBA, 0xE6, 0x92, 0xD7, 0xF1, 0xC1, 0x1C, 0x7C}};
constexpr GUID LIBID_T4Lib{0x28A8FB87, 0x7A97, 0x4230, {0x8F, 0x14, 0x27, 0x33, 0x87, 0x64, 0x1E, 0xEC}};

// The automation interface: a dual interface whose accessors follow IDispatch's slots.
struct IImageView : IDispatch {
    virtual HRESULT get_ServerAddress(BSTR* pVal) = 0;
    virtual HRESULT put_ServerAddress(BSTR newVal) = 0;
    virtual HRESULT get_ServerPort(std::int16_t* pVal) = 0;
    virtual HRESULT put_ServerPort(std::int16_t newVal) = 0;
    virtual HRESULT get_MulticastAddress(BSTR* pVal) = 0;
    virtual HRESULT put_MulticastAddress(BSTR newVal) = 0;
    virtual HRESULT get_RecvPort(std::int16_t* pVal) = 0;
    virtual HRESULT put_RecvPort(std::int16_t newVal) = 0;
    virtual HRESULT get_FPSAverage(std::int32_t* pVal) = 0;
    virtual HRESULT put_FPSAverage(std::int32_t newVal) = 0;
    virtual HRESULT get_DebugMode(std::int16_t* pVal) = 0;
    virtual HRESULT put_DebugMode(std::int16_t newVal) = 0;
    virtual HRESULT get_DrawArea(float* pVal) = 0;
    virtual HRESULT put_DrawArea(float newVal) = 0;

protected:
    ~IImageView() = default;
};

} // namespace viewer
