/*
 * Implements a seekable in-memory byte stream over a vector, with a separate cursor. Reads stop at
 * the end and writes grow the vector. A seek may move the cursor past the end; the next write then
 * fills the gap with zeros.
 */
#include "platform/com/simple_object.h"
#include "platform/com/stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Streams larger than this are refused, so a hostile seek cannot make a write allocate without bound.
constexpr std::uint64_t kLargestStream = std::uint64_t{1} << 30;

class MemoryStream final : public SimpleObject<IStream, IID_IStream> {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        if (!buffer && size)
            return E_POINTER;
        // A cursor at or past the end reads zero bytes and still returns S_OK.
        const std::uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        const auto count = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
        if (count)
            std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        if (read)
            *read = count;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
        if (!buffer && size)
            return E_POINTER;
        if (position_ + size > kLargestStream)
            return STG_E_MEDIUMFULL;
        // Resizing before the copy turns any skipped bytes between the old end and the cursor into
        // zeros.
        if (position_ + size > bytes_.size())
            bytes_.resize(position_ + size);
        if (size)
            std::memcpy(bytes_.data() + position_, buffer, size);
        position_ += size;
        if (written)
            *written = size;
        return S_OK;
    }

    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) override {
        std::int64_t base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<std::int64_t>(position_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<std::int64_t>(bytes_.size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // Refuses a result below zero or a forward move above kLargestStream. From 10 with
        // STREAM_SEEK_CUR, -4 gives 6 and -11 is refused.
        if ((move < 0 && base + move < 0) || (move > 0 && static_cast<std::uint64_t>(move) > kLargestStream))
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(base + move);
        if (position)
            *position = position_;
        return S_OK;
    }

    // The cursor does not move, so after shrinking it may lie past the end, and Read then returns
    // nothing.
    HRESULT SetSize(std::uint64_t size) override {
        if (size > kLargestStream)
            return STG_E_MEDIUMFULL;
        bytes_.resize(size);
        return S_OK;
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    ~MemoryStream() override = default;

    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

} // namespace

HRESULT CreateMemoryStream(std::vector<std::uint8_t> bytes, IStream** out) {
    if (!out)
        return E_POINTER;
    // *out is written before the check, so a failed allocation leaves it null.
    auto* stream = new (std::nothrow) MemoryStream(std::move(bytes));
    *out = stream;
    if (!stream)
        return E_OUTOFMEMORY;
    stream->AddRef();
    return S_OK;
}

std::vector<std::uint8_t> MemoryStreamBytes(IStream* stream) {
    // Returns a copy of the bytes; the cast is unchecked, so the stream must have come from
    // CreateMemoryStream.
    return static_cast<MemoryStream*>(stream)->Bytes();
}
