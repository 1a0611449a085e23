/*
 * Declares the interface used to get and set an object's option bits for each interface; the two
 * flag constants are distinct bits, so 3 means both.
 */
#pragma once

#include "platform/com/unknown.h"

#include <cstdint>

constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, std::uint32_t* supported,
                                              std::uint32_t* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, std::uint32_t mask, std::uint32_t enabled) = 0;

protected:
    ~IObjectSafety() = default;
};

constexpr IID IID_IObjectSafety{0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
