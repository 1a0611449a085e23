/*
 * Serves ITypeInfo from one interface parsed from IDL: its GUID, the name and help string of the
 * interface or of a member found by dispid, and dispids found by member name. The object keeps a
 * reference to the TypeLibInterface, not a copy, so the library must outlive it; reference
 * counting comes from SimpleObject.
 */
#include "platform/com/type_info.h"

#include "platform/com/simple_object.h"

#include <new>

namespace {

class TypeInfo final : public SimpleObject<ITypeInfo, IID_ITypeInfo> {
public:
    explicit TypeInfo(const TypeLibInterface& face) : face_(face) {}

    HRESULT GetGuid(GUID* guid) override {
        if (!guid)
            return E_POINTER;
        *guid = face_.iid;
        return S_OK;
    }

    // MEMBERID_NIL asks about the interface itself; otherwise the first function with that dispid
    // is used, so for a property whose getter is declared first, the getter's name and help. Names
    // are read as UTF-8, help strings as CP932.
    HRESULT GetDocumentation(DISPID member, BSTR* name, BSTR* docString) override {
        const std::string* memberName = &face_.name;
        const std::string* help = &face_.helpString;
        if (member != MEMBERID_NIL) {
            const TypeLibFunction* function = FindAny(member);
            if (!function)
                return TYPE_E_ELEMENTNOTFOUND;
            memberName = &function->name;
            help = &function->helpString;
        }
        if (name)
            *name = BstrFromUtf8(*memberName);
        if (docString) {
            const std::u16string text = Cp932ToUtf16(*help);
            *docString = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        }
        return S_OK;
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, DISPID* ids) override {
        return IdsOfNames(face_, names, count, ids);
    }

private:
    ~TypeInfo() override = default;

    const TypeLibFunction* FindAny(DISPID member) const {
        for (const TypeLibFunction& function : face_.functions)
            if (function.id == member)
                return &function;
        return nullptr;
    }

    const TypeLibInterface& face_;
};

} // namespace

HRESULT CreateTypeInfo(const TypeLibInterface& face, ITypeInfo** out) {
    if (!out)
        return E_POINTER;
    auto* info = new (std::nothrow) TypeInfo(face);
    if (!info) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // SimpleObject's count starts at 0, so this gives the caller the one reference it must
    // release.
    info->AddRef();
    *out = info;
    return S_OK;
}

HRESULT IdsOfNames(const TypeLibInterface& face, LPOLESTR* names, std::uint32_t count, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    // Every slot in ids is written, and any unknown slot makes the call return DISP_E_UNKNOWNNAME,
    // so a count above 1 always does.
    for (std::uint32_t i = 0; i < count; ++i) {
        // Only the first name is a member; the others would name its parameters, which are not looked up.
        const TypeLibFunction* function =
            i == 0 && names[i] ? face.FindByName(std::u16string_view(names[i])) : nullptr;
        ids[i] = function ? function->id : DISPID_UNKNOWN;
        if (!function)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}
