#pragma once

#include "platform/com/type_library.h"

// ITypeInfo over one interface of a type library that outlives it.
HRESULT CreateTypeInfo(const TypeLibInterface& face, ITypeInfo** out);

// Finds the members' dispids by name, without regard to case; unknown names give DISP_E_UNKNOWNNAME
// and DISPID_UNKNOWN in their place.
HRESULT IdsOfNames(const TypeLibInterface& face, LPOLESTR* names, std::uint32_t count, DISPID* ids);
