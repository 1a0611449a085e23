#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <cstdint>

struct IUnknown;
struct IDispatch;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
};

// A value of one of the automation types. A VARIANT owns its BSTR and holds a reference on its
// interface pointer; VariantClear gives them up.
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        float fltVal;
        double dblVal = 0; // zeroes the whole value of a new VARIANT
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};

void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Converts between the numeric types, VT_BOOL and VT_BSTR. Text is read as a decimal number with
// '.' as the separator (surrounding blanks allowed); integers are rounded half to even.
// Fails with DISP_E_TYPEMISMATCH for text that is no number and DISP_E_OVERFLOW out of range.
// `destination` may be `source`; on failure `destination` is left as it was.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, std::uint16_t flags, VARTYPE type);

// Owns one VARIANT and clears it at the end of its scope.
class Variant : public VARIANT {
public:
    Variant() = default;
    ~Variant() { VariantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
};
