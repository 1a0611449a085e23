/*
 * Keeps two DIB sections, the shown one and a back one. PrepareBack makes the back one for a
 * frame's size, the caller fills its rows, and ShowBack swaps it in under the lock. While the size
 * stays the same, the two trade places on each frame and neither is remade. Forget drops both.
 */
#include "viewer/display/picture.h"

#include <mutex>

namespace viewer {

Picture::~Picture() {
    Forget();
    DeleteMemoryDC();
}

std::uint8_t* Picture::PrepareBack(std::uint32_t width, std::uint32_t height) {
    // The same size as the current back DIB: it is reused as it is, so its zero padding stays.
    if (backDib_ != nullptr && backWidth_ == width && backHeight_ == height)
        return backBits_;
    // ShowBack writes into header_ without checking it, so a successful PrepareBack must come
    // before the first ShowBack.
    if (!header_)
        header_ = std::make_unique<gdi::BITMAPINFO>();
    gdi::DeleteObject(backDib_);
    backDib_ = nullptr;
    backBits_ = nullptr;

    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<gdi::LONG>(width);
    info.bmiHeader.biHeight = static_cast<gdi::LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    // Rows are padded: a width of 642 gives a stride of 1928, so four rows take 7712 bytes.
    info.bmiHeader.biSizeImage = height * DibStride(width);
    const gdi::HDC screen = gdi::GetDC(nullptr);
    void* bits = nullptr;
    backDib_ = gdi::CreateDIBSection(screen, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    gdi::ReleaseDC(nullptr, screen);
    if (backDib_ == nullptr) {
        Forget();
        return nullptr;
    }
    backBits_ = static_cast<std::uint8_t*>(bits);
    backWidth_ = width;
    backHeight_ = height;
    return backBits_;
}

bool Picture::ShowBack() {
    std::lock_guard guard(lock_);
    gdi::BITMAPINFOHEADER& header = header_->bmiHeader;
    // The previous shown size is still in header_, so it is compared with the back size before the
    // header is rewritten.
    const bool newSize = size_ == 0 || static_cast<std::uint32_t>(header.biWidth) != backWidth_ ||
                         static_cast<std::uint32_t>(header.biHeight) != backHeight_;
    header = gdi::BITMAPINFOHEADER{};
    header.biSize = sizeof(gdi::BITMAPINFOHEADER);
    header.biWidth = static_cast<gdi::LONG>(backWidth_);
    header.biHeight = static_cast<gdi::LONG>(backHeight_);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = gdi::BI_RGB;
    header.biSizeImage = backHeight_ * DibStride(backWidth_);

    std::swap(dib_, backDib_);
    std::swap(bits_, backBits_);
    size_ = header.biSizeImage;
    // With an unchanged size, the old shown DIB becomes the next back DIB, ready for PrepareBack
    // to reuse.
    if (newSize) {
        // The old picture's size is of no use for the next frame.
        gdi::DeleteObject(backDib_);
        backDib_ = nullptr;
        backBits_ = nullptr;
    }
    return newSize;
}

void Picture::Forget() {
    std::lock_guard guard(lock_);
    gdi::DeleteObject(dib_);
    gdi::DeleteObject(backDib_);
    dib_ = backDib_ = nullptr;
    bits_ = backBits_ = nullptr;
    size_ = 0;
    backWidth_ = backHeight_ = 0;
}

void Picture::CreateMemoryDC() {
    const gdi::HDC screen = gdi::GetDC(nullptr);
    memoryDC_ = gdi::CreateCompatibleDC(screen);
    gdi::ReleaseDC(nullptr, screen);
}

void Picture::DeleteMemoryDC() {
    gdi::DeleteDC(memoryDC_);
    memoryDC_ = nullptr;
}

} // namespace viewer
