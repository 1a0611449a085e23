/*
 * Defines the signed 32-bit result code, sign tests for success and failure, and the named codes.
 * Failure codes are written as their unsigned hex patterns and turned negative by MakeError, so
 * every code with the top bit set counts as a failure and every other code as a success.
 */
#pragma once

#include <cstdint>

// Result codes of the component interfaces: negative means failure.
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

// S_FALSE (1) is also a success, so a caller that needs S_OK exactly must compare with it.
constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
    return hr < 0;
}

// Reinterprets the bit pattern as a signed value: 0x80004005 becomes -2147467259, which is
// negative, so Failed() holds for it.
constexpr HRESULT MakeError(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeError(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeError(0x80004002);
constexpr HRESULT E_POINTER = MakeError(0x80004003);
constexpr HRESULT E_FAIL = MakeError(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeError(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeError(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = MakeError(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeError(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeError(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeError(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeError(0x80040154);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeError(0x80040151);
constexpr HRESULT REGDB_E_READREGDB = MakeError(0x80040150);
constexpr HRESULT CO_E_CLASSSTRING = MakeError(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeError(0x8004F001);
constexpr HRESULT CO_E_ERRORINDLL = MakeError(0x800401F9);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeError(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeError(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeError(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeError(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeError(0x80020006);
constexpr HRESULT DISP_E_OVERFLOW = MakeError(0x8002000A);
constexpr HRESULT DISP_E_BADVARTYPE = MakeError(0x80020008);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeError(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeError(0x8002000F);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeError(0x8002802B);
constexpr HRESULT TYPE_E_INVDATAREAD = MakeError(0x80028018);
constexpr HRESULT TYPE_E_REGISTRYACCESS = MakeError(0x8002801C);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MakeError(0x80029C4A);
constexpr HRESULT STG_E_READFAULT = MakeError(0x8003001E);
constexpr HRESULT STG_E_MEDIUMFULL = MakeError(0x80030070);
constexpr HRESULT STG_E_INVALIDFUNCTION = MakeError(0x80030001);
constexpr HRESULT OLE_E_NOCONNECTION = MakeError(0x80040004);
constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeError(0x80040010);
constexpr HRESULT OLE_E_INVALIDRECT = MakeError(0x8004000D);
constexpr HRESULT OLE_E_BLANK = MakeError(0x80040007);
// Its top bit is clear, so it needs no MakeError and Succeeded() returns true for it.
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
constexpr HRESULT OLEOBJ_E_NOVERBS = MakeError(0x80040180);
constexpr HRESULT DV_E_DVASPECT = MakeError(0x8004006B);
constexpr HRESULT E_PENDING = MakeError(0x8000000A);
constexpr HRESULT HRESULT_ERROR_FILENAME_EXCED_RANGE = MakeError(0x800700CE);
