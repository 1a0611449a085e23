#pragma once

// The picture the control shows: a 24-bit bottom-up DIB section behind the picture lock, and a second
// one of the same size that the next frame is decoded into, so that a frame the JPEG library gives
// up on half way leaves the shown picture as it was. Both are kept while frames keep their size.

#include "platform/gdi/critical_section.h"
#include "platform/gdi/device_context.h"

#include <cstdint>
#include <memory>

namespace viewer {

// Bytes per DIB row of `width` pixels: three per pixel, padded to a multiple of 4.
constexpr std::uint32_t DibStride(std::uint32_t width) {
    return (width * 3 + 3) & ~std::uint32_t{3};
}

class Picture {
public:
    ~Picture();

    // The rows of a back DIB section of this size, made if needed; zero padding at each row's end.
    // Null when it cannot be created: then no picture is left at all.
    std::uint8_t* PrepareBack(std::uint32_t width, std::uint32_t height);
    // Under the picture lock, shows the back picture. True when the shown size changed (or there
    // was no picture), so the background must be erased.
    bool ShowBack();
    // Under the picture lock, deletes both DIB sections: no picture.
    void Forget();

    void CreateMemoryDC();
    void DeleteMemoryDC();

    // For drawing, under Lock(): the shown DIB section (null: no picture) and its header.
    gdi::CriticalSection& Lock() { return lock_; }
    gdi::HBITMAP Dib() const { return dib_; }
    const gdi::BITMAPINFOHEADER& Header() const { return header_->bmiHeader; }
    std::uint8_t* Bits() const { return bits_; }
    std::uint32_t Size() const { return size_; }
    gdi::HDC MemoryDC() const { return memoryDC_; }

private:
    gdi::CriticalSection lock_;
    std::unique_ptr<gdi::BITMAPINFO> header_; // made at the first decode, kept until the end
    gdi::HBITMAP dib_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    std::uint32_t size_ = 0; // biSizeImage of the shown DIB; 0 = no picture
    gdi::HDC memoryDC_ = nullptr;

    gdi::HBITMAP backDib_ = nullptr;
    std::uint8_t* backBits_ = nullptr;
    std::uint32_t backWidth_ = 0;
    std::uint32_t backHeight_ = 0;
};

} // namespace viewer
