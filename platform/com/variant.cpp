#include "platform/com/variant.h"

#include "platform/com/unknown.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->dblVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) {
        if (value->punkVal)
            value->punkVal->Release();
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (destination == source)
        return S_OK;
    // The destination is cleared only after the BSTR duplicate succeeds, so an allocation failure
    // leaves it untouched; copying by byte length keeps embedded nulls.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                             SysStringByteLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A decimal number in the text, or nothing. Only ASCII digits, sign, '.', and an exponent count.
std::optional<double> ParseNumber(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // Blanks are trimmed first, so " 12 " reads as 12; text longer than 64 characters or holding
    // any non-ASCII character is no number.
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    std::string_view digits = narrow;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts a leading '-' but not '+';
    // requiring a digit or '.' next also rejects "inf", "nan" and a second sign as in "--5".
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "1.5x" fails, and a value out of double range such as
    // "1e400" makes from_chars report an error.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// The source's value as a double, or an error.
HRESULT ToDouble(const VARIANT& source, double& value) {
    switch (source.vt) {
    case VT_EMPTY:
        value = 0;
        return S_OK;
    case VT_I1:
        value = source.cVal;
        return S_OK;
    case VT_UI1:
        value = source.bVal;
        return S_OK;
    case VT_I2:
        value = source.iVal;
        return S_OK;
    case VT_UI2:
        value = source.uiVal;
        return S_OK;
    case VT_I4:
    case VT_INT:
        value = source.lVal;
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        value = source.ulVal;
        return S_OK;
    case VT_R4:
        value = source.fltVal;
        return S_OK;
    case VT_R8:
        value = source.dblVal;
        return S_OK;
    case VT_BOOL:
        // True counts as -1, the VARIANT_TRUE value, so converting it to VT_I2 gives -1.
        value = source.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        const std::u16string_view text = BstrView(source.bstrVal);
        // Only these two spellings of each word count as booleans; any other text must parse as a
        // number or the conversion is a type mismatch.
        if (text == u"True" || text == u"true") {
            value = -1;
            return S_OK;
        }
        if (text == u"False" || text == u"false") {
            value = 0;
            return S_OK;
        }
        const auto number = ParseNumber(text);
        if (!number)
            return DISP_E_TYPEMISMATCH;
        value = *number;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

template <typename T> HRESULT ToInteger(double value, T& out) {
    // For example 2.5 becomes 2 and 3.5 becomes 4, while 40000.0 aimed at std::int16_t fails as
    // overflow because it exceeds 32767.
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(rounded);
    return S_OK;
}

std::string FormatNumber(const VARIANT& source, double value) {
    char text[64];
    std::to_chars_result result;
    // A float source is formatted from the float itself, giving the shortest text that reads back
    // as that float rather than the longer form of its widened double; the other sources reaching
    // here are integer types, printed without a fraction.
    if (source.vt == VT_R4)
        result = std::to_chars(text, text + sizeof text, source.fltVal);
    else if (source.vt == VT_R8)
        result = std::to_chars(text, text + sizeof text, value);
    else
        result = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
    return std::string(text, result.ptr);
}

} // namespace

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, std::uint16_t, VARTYPE type) {
    // The same type is a plain copy, which duplicates a BSTR too; the flags argument is ignored.
    if (type == source->vt)
        return VariantCopy(destination, source);
    VARIANT result;
    VariantInit(&result);
    result.vt = type;
    if (type == VT_BSTR) {
        std::string text;
        // VT_EMPTY gives an empty string, and a boolean gives "True" or "False" rather than -1 or
        // 0.
        if (source->vt == VT_BOOL) {
            text = source->boolVal ? "True" : "False";
        } else if (source->vt != VT_EMPTY) {
            double value = 0;
            if (const HRESULT hr = ToDouble(*source, value); Failed(hr))
                return hr;
            text = FormatNumber(*source, value);
        }
        result.bstrVal = BstrFromUtf8(text);
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        double value = 0;
        if (const HRESULT hr = ToDouble(*source, value); Failed(hr))
            return hr;
        HRESULT hr = S_OK;
        switch (type) {
        case VT_I1:
            hr = ToInteger(value, result.cVal);
            break;
        case VT_UI1:
            hr = ToInteger(value, result.bVal);
            break;
        case VT_I2:
            hr = ToInteger(value, result.iVal);
            break;
        case VT_UI2:
            hr = ToInteger(value, result.uiVal);
            break;
        case VT_I4:
        case VT_INT:
            hr = ToInteger(value, result.lVal);
            break;
        case VT_UI4:
        case VT_UINT:
            hr = ToInteger(value, result.ulVal);
            break;
        case VT_R4:
            // A double beyond the float range is refused as overflow; smaller magnitudes only lose
            // precision.
            if (std::fabs(value) > std::numeric_limits<float>::max())
                return DISP_E_OVERFLOW;
            result.fltVal = static_cast<float>(value);
            break;
        case VT_R8:
            result.dblVal = value;
            break;
        case VT_BOOL:
            result.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default:
            // Targets outside this list, such as VT_UNKNOWN or VT_NULL, cannot be converted.
            return DISP_E_BADVARTYPE;
        }
        if (Failed(hr))
            return hr;
    }
    // The source has been read in full before the destination is cleared, which is what allows
    // both to be the same VARIANT.
    VariantClear(destination);
    *destination = result;
    return S_OK;
}
