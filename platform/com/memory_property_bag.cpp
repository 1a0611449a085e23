/*
 * Keeps written properties as name and value pairs in a vector. Lookups search the vector in order
 * and compare names without regard to ASCII case. On read, a stored value is converted to whatever
 * type the caller's VARIANT asks for.
 */
#include "platform/com/property_bag.h"
#include "platform/com/simple_object.h"

#include <memory>
#include <new>

namespace {

// Only A to Z are folded, so every other character must match exactly.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

class MemoryPropertyBag final : public SimpleObject<IPropertyBag, IID_IPropertyBag> {
public:
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        if (!name || !value)
            return E_POINTER;
        const Entry* entry = Find(name);
        if (!entry)
            return E_INVALIDARG;
        // The requested type is read before VariantClear, which discards it.
        const VARTYPE wanted = value->vt;
        VariantClear(value);
        if (wanted == VT_EMPTY)
            return VariantCopy(value, entry->value.get());
        return VariantChangeType(value, entry->value.get(), 0, wanted);
    }

    HRESULT Write(LPCOLESTR name, VARIANT* value) override {
        if (!name || !value)
            return E_POINTER;
        Entry* entry = Find(name);
        // A new name is appended with its first spelling, so writing "WIDTH" after "Width"
        // overwrites the same entry and keeps "Width".
        if (!entry) {
            entries_.push_back({name, std::make_unique<Variant>()});
            entry = &entries_.back();
        }
        return VariantCopy(entry->value.get(), value);
    }

    std::vector<std::pair<std::u16string, const VARIANT*>> Entries() const {
        std::vector<std::pair<std::u16string, const VARIANT*>> entries;
        for (const Entry& entry : entries_)
            entries.emplace_back(entry.name, entry.value.get());
        return entries;
    }

private:
    // Each value is held on the heap, so the pointers that Entries hands out stay valid when the
    // vector grows; a later Write to the same name still changes what they point at.
    struct Entry {
        std::u16string name;
        std::unique_ptr<Variant> value;
    };

    ~MemoryPropertyBag() override = default;

    Entry* Find(std::u16string_view name) {
        for (Entry& entry : entries_)
            if (SameName(entry.name, name))
                return &entry;
        return nullptr;
    }

    std::vector<Entry> entries_;
};

} // namespace

HRESULT CreateMemoryPropertyBag(IPropertyBag** out) {
    if (!out)
        return E_POINTER;
    // *out is written before the check, so it is null when allocation fails.
    auto* bag = new (std::nothrow) MemoryPropertyBag;
    *out = bag;
    if (!bag)
        return E_OUTOFMEMORY;
    bag->AddRef();
    return S_OK;
}

std::vector<std::pair<std::u16string, const VARIANT*>> MemoryPropertyBagEntries(IPropertyBag* bag) {
    // The cast is unchecked, so the bag must have come from CreateMemoryPropertyBag.
    return static_cast<MemoryPropertyBag*>(bag)->Entries();
}
