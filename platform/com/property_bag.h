#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <string>
#include <utility>
#include <vector>

struct IErrorLog;

struct IPropertyBag : IUnknown {
    // `value`'s type on entry is the type asked for (VT_EMPTY: the bag's own). A name the bag does
    // not hold gives E_INVALIDARG; a value that cannot be converted, the conversion's error.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

constexpr IID IID_IPropertyBag{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// A property bag in memory; names are found without regard to case, as a page's PARAM names are.
// The new bag has one reference.
HRESULT CreateMemoryPropertyBag(IPropertyBag** out);
// The entries of a bag made by CreateMemoryPropertyBag, in the order first written.
std::vector<std::pair<std::u16string, const VARIANT*>> MemoryPropertyBagEntries(IPropertyBag* bag);
