#pragma once

// Creating objects through the registry: a ProgID names a class id, the class id's InprocServer32
// key names the library that serves it, and the library's DllGetClassObject hands out its factory.

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// The exports of an in-process server library.
extern "C" {
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
}

// HKEY_CLASSES_ROOT\<progId>\CLSID, following CurVer when the ProgID has no CLSID of its own.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// Loads the class's library (kept loaded for the life of the process) and asks it for the factory.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out);
