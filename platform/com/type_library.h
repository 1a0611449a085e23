#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A type library read from its IDL text. Help strings keep the bytes of the IDL text (code page 932).
enum class InvokeKind { Method, PropertyGet, PropertyPut };

struct TypeLibParameter {
    std::string name;
    VARTYPE type = VT_EMPTY;
    bool byReference = false;
    bool in = false;
    bool out = false;
    bool retval = false;
};

struct TypeLibFunction {
    std::string name;
    DISPID id = 0;
    InvokeKind kind = InvokeKind::Method;
    std::string helpString;
    std::vector<TypeLibParameter> parameters;
    int vtableSlot = 0; // counting IUnknown's three and IDispatch's four methods before the interface's own
};

struct TypeLibInterface {
    std::string name;
    IID iid;
    std::string base;
    std::string helpString;
    bool dual = false;
    bool oleAutomation = false;
    bool dispatchable = false; // derived from IDispatch
    std::vector<TypeLibFunction> functions;

    const TypeLibFunction* Find(DISPID id, InvokeKind kind) const;
    const TypeLibFunction* FindByName(std::u16string_view name) const; // without regard to case
};

struct TypeLibCoclass {
    std::string name;
    CLSID clsid;
    std::string helpString;
    bool creatable = true;
    std::string defaultInterface;
};

struct TypeLibrary {
    std::string name;
    GUID libid;
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
    LCID locale = 0;
    std::string helpString;
    std::vector<std::string> imports;
    std::vector<TypeLibInterface> interfaces;
    std::vector<TypeLibCoclass> coclasses;

    const TypeLibInterface* FindInterface(std::string_view name) const;
};

// Reads the IDL subset this project writes: attribute lists, `interface` with methods of the
// automation types, `library` with `importlib` and `coclass`, comments and `import` lines.
// On failure returns nothing and says why (with the line) in `error`.
std::optional<TypeLibrary> ParseTypeLibrary(std::string_view idl, std::string* error);

// Text in code page 932 as UTF-16, for help strings that cross an interface.
std::u16string Cp932ToUtf16(std::string_view text);
