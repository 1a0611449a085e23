/*
 * Writes the control's persisted state to an IStream and reads it back, in the layout the header
 * describes. ReadNumber and WriteNumber move fixed-size numbers byte by byte, low byte first.
 * ReadVariant and WriteVariant add the 16-bit type tag and branch on it, and ReadString limits
 * what it allocates to the bytes the stream actually gives. ReadPersistedState,
 * WritePersistedState and PersistedSize all walk the same order: version, cx, cy, then the
 * properties array.
 */
#include "viewer/control/property_stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace viewer {

namespace {

// A failed Read and a short read both return false, and the caller cannot tell them apart.
bool ReadExactly(IStream* stream, void* buffer, ULONG size) {
    ULONG read = 0;
    return Succeeded(stream->Read(buffer, size, &read)) && read == size;
}

template <typename T> bool ReadNumber(IStream* stream, T& value) {
    unsigned char bytes[sizeof(T)];
    if (!ReadExactly(stream, bytes, sizeof bytes))
        return false;
    // Floating-point types have no make_unsigned, so they are built in a 32-bit unsigned integer
    // and their bits copied out by memcpy; a 4-byte float such as VT_R4's comes back bit for bit.
    std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, std::int32_t, T>> raw = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        raw |= static_cast<decltype(raw)>(static_cast<decltype(raw)>(bytes[i]) << (8 * i));
    std::memcpy(&value, &raw, sizeof(T));
    return true;
}

template <typename T> HRESULT WriteNumber(IStream* stream, T value) {
    std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, std::int32_t, T>> raw;
    std::memcpy(&raw, &value, sizeof(T));
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, sizeof bytes, &written);
    // A write that reports success but writes fewer bytes is returned as STG_E_MEDIUMFULL, so
    // callers need only test the HRESULT.
    return Failed(hr) ? hr : written == sizeof bytes ? S_OK : STG_E_MEDIUMFULL;
}

// Reads the string in pieces, so a hostile count costs no more memory than the stream holds.
bool ReadString(IStream* stream, VARIANT& value) {
    std::uint32_t count = 0;
    if (!ReadNumber(stream, count))
        return false;
    value.vt = VT_BSTR;
    value.bstrVal = nullptr;
    // A count of 0 is the null string: the value stays VT_BSTR with a null bstrVal, which is what
    // WriteVariant writes for one.
    if (count == 0)
        return true;
    // Any other count must hold at least the 2-byte terminator and a whole number of UTF-16 units,
    // so counts of 1 and 5 are refused.
    if (count < 2 || count % 2 != 0)
        return false;
    std::string bytes;
    char piece[4096];
    for (std::uint32_t left = count; left > 0;) {
        // At most 4096 bytes are read per step, so a count of 0xFFFFFFFE over a 16-byte stream
        // fails on its first read and never allocates the full count.
        const auto size = static_cast<ULONG>(std::min<std::uint32_t>(left, sizeof piece));
        if (!ReadExactly(stream, piece, size))
            return false;
        bytes.append(piece, size);
        left -= size;
    }
    // The stored terminator is dropped; the copy gets its own.
    value.bstrVal = SysAllocStringByteLen(bytes.data(), count - 2);
    return value.bstrVal != nullptr;
}

bool ReadVariant(IStream* stream, Variant& value) {
    VARTYPE type = 0;
    if (!ReadNumber(stream, type))
        return false;
    // The previous contents, such as an earlier string, are released before the union is reused.
    VariantClear(&value);
    switch (type) {
    case VT_I2:
        value.vt = VT_I2;
        return ReadNumber(stream, value.iVal);
    case VT_I4:
        value.vt = VT_I4;
        return ReadNumber(stream, value.lVal);
    case VT_R4:
        value.vt = VT_R4;
        return ReadNumber(stream, value.fltVal);
    case VT_BSTR:
        return ReadString(stream, value);
    // Every other tag fails the whole read, including VT_DISPATCH, VT_UNKNOWN and any tag with
    // VT_BYREF set.
    default:
        return false;
    }
}

HRESULT WriteVariant(IStream* stream, const VARIANT& value) {
    if (const HRESULT hr = WriteNumber(stream, value.vt); Failed(hr))
        return hr;
    switch (value.vt) {
    case VT_I2:
        return WriteNumber(stream, value.iVal);
    case VT_I4:
        return WriteNumber(stream, value.lVal);
    case VT_R4:
        return WriteNumber(stream, value.fltVal);
    case VT_BSTR: {
        // A null BSTR is written as a bare count of 0, which ReadString turns back into a null
        // BSTR.
        if (!value.bstrVal)
            return WriteNumber(stream, std::uint32_t{0});
        const std::uint32_t bytes = SysStringByteLen(value.bstrVal);
        // The count includes the terminator: the text "a" has 2 bytes and is stored with a count
        // of 4.
        if (const HRESULT hr = WriteNumber(stream, bytes + 2); Failed(hr))
            return hr;
        ULONG written = 0;
        // The text and its two terminating zero bytes, which follow every BSTR.
        const HRESULT hr = stream->Write(value.bstrVal, bytes + 2, &written);
        return Failed(hr) ? hr : written == bytes + 2 ? S_OK : STG_E_MEDIUMFULL;
    }
    default:
        return E_FAIL;
    }
}

} // namespace

HRESULT ReadPersistedState(IStream* stream, PersistedState& state) {
    if (!stream)
        return E_POINTER;
    std::uint32_t version = 0;
    // Older versions are read in the same layout; only a version above kStreamVersion is refused.
    if (!ReadNumber(stream, version) || version > kStreamVersion)
        return E_FAIL;
    if (!ReadNumber(stream, state.cx) || !ReadNumber(stream, state.cy))
        return E_FAIL;
    // On failure the state may be partly filled; Load then returns without using it, so the
    // control is not touched.
    for (Variant& property : state.properties)
        if (!ReadVariant(stream, property))
            return E_FAIL;
    return S_OK;
}

HRESULT WritePersistedState(IStream* stream, const PersistedState& state) {
    if (!stream)
        return E_POINTER;
    // Each step runs only while hr still holds a success code, so the first failing write's code
    // is returned and nothing after it is written.
    HRESULT hr = WriteNumber(stream, kStreamVersion);
    if (Succeeded(hr))
        hr = WriteNumber(stream, state.cx);
    if (Succeeded(hr))
        hr = WriteNumber(stream, state.cy);
    for (const Variant& property : state.properties)
        if (Succeeded(hr))
            hr = WriteVariant(stream, property);
    return hr;
}

std::uint64_t PersistedSize(const PersistedState& state) {
    // Version, cx and cy take 4 bytes each.
    std::uint64_t size = 12;
    for (const Variant& property : state.properties) {
        size += 2;
        switch (property.vt) {
        case VT_I2:
            size += 2;
            break;
        case VT_BSTR:
            // Tag, count, text and terminator. The persistence test's defaults total 12 + 26 + 4 +
            // 26 + 4 + 6 + 4 + 6 = 88 bytes.
            size += 4 + (property.bstrVal ? SysStringByteLen(property.bstrVal) + 2 : 0);
            break;
        default:
            // VT_I4 and VT_R4 both take 4 bytes.
            size += 4;
            break;
        }
    }
    return size;
}

} // namespace viewer
