#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <cstdint>

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using LPOLESTR = OLECHAR*;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID MEMBERID_NIL = -1;

constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// Arguments of IDispatch::Invoke, last argument first.
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    std::uint32_t cArgs = 0;
    std::uint32_t cNamedArgs = 0;
};

// Describes one interface of a type library: its members' names and help strings.
struct ITypeInfo : IUnknown {
    virtual HRESULT GetGuid(GUID* guid) = 0;
    // `member` MEMBERID_NIL describes the interface itself. Either out pointer may be null.
    virtual HRESULT GetDocumentation(DISPID member, BSTR* name, BSTR* docString) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, DISPID* ids) = 0;

protected:
    ~ITypeInfo() = default;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, std::uint32_t count, LCID locale,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, void* exception, std::uint32_t* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The automation marshaller that dual interfaces name as their proxy.
constexpr CLSID CLSID_AutomationMarshaller{0x00020424, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
