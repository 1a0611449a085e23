#pragma once

#include "platform/com/unknown.h"

#include <cstdint>
#include <vector>

enum : std::uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

struct IStream : IUnknown {
    // Reads up to `size` bytes; fewer at the end of the stream, still S_OK.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;

protected:
    ~IStream() = default;
};

constexpr IID IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A stream over bytes in memory, starting at position 0; the new stream has one reference.
HRESULT CreateMemoryStream(std::vector<std::uint8_t> bytes, IStream** out);
// All bytes of a stream made by CreateMemoryStream, whatever its position.
std::vector<std::uint8_t> MemoryStreamBytes(IStream* stream);
