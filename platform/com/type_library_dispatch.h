/*
 * Bridges IDispatch calls on a dual interface to its vtable methods, using the interface's parsed
 * type-library description. A function's vtable slot picks an entry of the accessor span, and its
 * single parameter's VARTYPE must match that entry's variant alternative, which Consistent checks
 * for the whole interface. Invoke finds the function by dispid and invoke kind, and Get or Put
 * moves the value between a VARIANT and the typed member pointer. The object keeps only a
 * reference and a span, so both the description and the accessor array must outlive it.
 */
#pragma once

#include "platform/com/type_info.h"

#include <span>
#include <variant>

// The dispatch side of a dual interface I, driven by its type library: the library says which
// dispid and invoke kind is which vtable slot and of which type; `accessors` holds I's methods
// in vtable order (slot 7 first) and makes the calls.
template <typename I> class TypeLibraryDispatch {
public:
    using Accessor =
        std::variant<HRESULT (I::*)(BSTR*), HRESULT (I::*)(BSTR), HRESULT (I::*)(std::int16_t*),
                     HRESULT (I::*)(std::int16_t), HRESULT (I::*)(std::int32_t*),
                     HRESULT (I::*)(std::int32_t), HRESULT (I::*)(float*), HRESULT (I::*)(float)>;

    TypeLibraryDispatch(const TypeLibInterface& face, std::span<const Accessor> accessors)
        : face_(face), accessors_(accessors) {}

    const TypeLibInterface& Interface() const { return face_; }

    // Whether every member of the library has an accessor of its declared type.
    bool Consistent() const {
        // A function passes only with an accessor at its slot, exactly one parameter, and an
        // alternative index equal to the one AccessorIndex derives; an unsupported type yields
        // variant_npos, which no index equals.
        for (const TypeLibFunction& function : face_.functions) {
            const Accessor* accessor = AccessorOf(function);
            if (!accessor || function.parameters.size() != 1 ||
                accessor->index() != AccessorIndex(function.parameters[0].type, function.kind))
                return false;
        }
        return true;
    }

    HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo** info) const {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADVARTYPE;
        return CreateTypeInfo(face_, info);
    }

    HRESULT Invoke(I* self, DISPID member, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   std::uint32_t* argumentError) const {
        if (!params)
            return E_POINTER;
        // A method call is served by the property getter too, and the getter is tried first, so
        // flags carrying both get and put bits for a dispid that has both kinds read rather than
        // write.
        if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
            if (const TypeLibFunction* getter = face_.Find(member, InvokeKind::PropertyGet))
                return Get(self, *getter, *params, result);
        }
        if (flags & DISPATCH_PROPERTYPUT) {
            if (const TypeLibFunction* setter = face_.Find(member, InvokeKind::PropertyPut))
                return Put(self, *setter, *params, argumentError);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Accessor lists a getter then a setter for each type in turn, so for example VT_I4 with
    // PropertyPut gives 4 + 1 = 5, the HRESULT (I::*)(std::int32_t) alternative.
    static std::size_t AccessorIndex(VARTYPE type, InvokeKind kind) {
        const std::size_t setter = kind == InvokeKind::PropertyPut ? 1 : 0;
        switch (type) {
        case VT_BSTR:
            return 0 + setter;
        case VT_I2:
            return 2 + setter;
        case VT_I4:
            return 4 + setter;
        case VT_R4:
            return 6 + setter;
        default:
            return std::variant_npos;
        }
    }

    const Accessor* AccessorOf(const TypeLibFunction& function) const {
        // Slots 0 to 6 belong to IUnknown and IDispatch, so slot 7 is entry 0 and slot 9 is entry
        // 2; a negative difference never indexes because the slot is tested first.
        const auto index = static_cast<std::size_t>(function.vtableSlot - 7);
        return function.vtableSlot >= 7 && index < accessors_.size() ? &accessors_[index] : nullptr;
    }

    HRESULT Get(I* self, const TypeLibFunction& function, const DISPPARAMS& params, VARIANT* result) const {
        if (params.cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        const Accessor* accessor = AccessorOf(function);
        if (!accessor)
            return DISP_E_MEMBERNOTFOUND;
        Variant value;
        value.vt = function.parameters.at(0).type;
        HRESULT hr = DISP_E_MEMBERNOTFOUND;
        if (auto get = std::get_if<HRESULT (I::*)(BSTR*)>(accessor)) {
            value.bstrVal = nullptr;
            hr = (self->**get)(&value.bstrVal);
        } else if (auto getShort = std::get_if<HRESULT (I::*)(std::int16_t*)>(accessor)) {
            hr = (self->**getShort)(&value.iVal);
        } else if (auto getLong = std::get_if<HRESULT (I::*)(std::int32_t*)>(accessor)) {
            hr = (self->**getLong)(&value.lVal);
        } else if (auto getFloat = std::get_if<HRESULT (I::*)(float*)>(accessor)) {
            hr = (self->**getFloat)(&value.fltVal);
        }
        // Once moved into result, value is reset so its destructor does not free the BSTR that
        // result now owns; result is cleared first and so must already hold a valid VARIANT.
        if (Succeeded(hr) && result) {
            VariantClear(result);
            *result = value;
            VariantInit(&value);
        }
        return hr;
    }

    HRESULT Put(I* self, const TypeLibFunction& function, const DISPPARAMS& params,
                std::uint32_t* argumentError) const {
        if (params.cArgs != 1 || !params.rgvarg)
            return DISP_E_BADPARAMCOUNT;
        // A property put may name its argument only as DISPID_PROPERTYPUT; any other named
        // argument, or more than one, is refused.
        if (params.cNamedArgs > 1 ||
            (params.cNamedArgs == 1 &&
             (!params.rgdispidNamedArgs || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
            return DISP_E_PARAMNOTFOUND;
        const Accessor* accessor = AccessorOf(function);
        if (!accessor)
            return DISP_E_MEMBERNOTFOUND;
        // value owns any BSTR the conversion produces and frees it when Put returns, so a setter
        // that keeps the string has to copy it.
        Variant value;
        if (const HRESULT hr =
                VariantChangeType(&value, &params.rgvarg[0], 0, function.parameters.at(0).type);
            Failed(hr)) {
            if (argumentError)
                *argumentError = 0;
            return hr;
        }
        if (auto put = std::get_if<HRESULT (I::*)(BSTR)>(accessor))
            return (self->**put)(value.bstrVal);
        if (auto putShort = std::get_if<HRESULT (I::*)(std::int16_t)>(accessor))
            return (self->**putShort)(value.iVal);
        if (auto putLong = std::get_if<HRESULT (I::*)(std::int32_t)>(accessor))
            return (self->**putLong)(value.lVal);
        if (auto putFloat = std::get_if<HRESULT (I::*)(float)>(accessor))
            return (self->**putFloat)(value.fltVal);
        return DISP_E_MEMBERNOTFOUND;
    }

    const TypeLibInterface& face_;
    std::span<const Accessor> accessors_;
};
