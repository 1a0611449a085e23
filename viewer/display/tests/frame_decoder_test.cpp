/*
 * Checks DecodeFrame against a plain reference decode of the same JPEG files. The shown DIB must
 * hold the reference pixels bottom-up as BGR, with zero row padding. A new size must report
 * kNewSize and a repeated size kShown. Frames the library rejects must report kDropped and leave
 * the picture as it was. An impossible size must report kNoPicture and leave nothing shown.
 */
#include "viewer/display/frame_decoder.h"
#include "viewer/display/tests/jpeg_files.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

using testing::DecodeReference;
using testing::ReadJpeg;
using testing::ReferenceImage;

DecodeOutcome Decode(const std::vector<std::uint8_t>& jpeg, Picture& picture) {
    return DecodeFrame(jpeg.data(), jpeg.size(), picture);
}

// Copies Size() bytes, the biSizeImage of the shown DIB, so the row padding is compared too.
std::vector<std::uint8_t> PictureBytes(const Picture& picture) {
    return std::vector<std::uint8_t>(picture.Bits(), picture.Bits() + picture.Size());
}

// The picture as the row-by-row route makes it: RGB scanlines, top first, written from the bottom row up
// as B, G, R with zero padding.
std::vector<std::uint8_t> ExpectedDib(const ReferenceImage& image) {
    // Starts zeroed, so the padding bytes match the zeros the decoder must leave there.
    const std::uint32_t stride = DibStride(image.width);
    std::vector<std::uint8_t> dib(std::size_t{stride} * image.height, 0);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        // Source row 0, the top of the image, lands in the last stride of the buffer.
        std::uint8_t* target = dib.data() + std::size_t{image.height - 1 - row} * stride;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* pixel =
                image.pixels.data() + (std::size_t{row} * image.width + x) * image.components;
            const bool grey = image.components == 1;
            // A grey pixel repeats its one sample in all three bytes. A colour pixel is written as
            // B, G, R from R, G, B.
            target[x * 3 + 0] = grey ? pixel[0] : pixel[2];
            target[x * 3 + 1] = grey ? pixel[0] : pixel[1];
            target[x * 3 + 2] = pixel[0];
        }
    }
    return dib;
}

TEST(DecodeFrame, PictureIsByteForByteTheRgbDecodeStoredBottomUpAsBgr) {
    // wide_642x4 has rows that need two padding bytes, and grey_32x16 takes the one-component
    // path.
    for (const char* name : {"colour_64x48.jpg", "scene_160x120.jpg", "wide_642x4.jpg", "grey_32x16.jpg"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> jpeg = ReadJpeg(name);
        ASSERT_FALSE(jpeg.empty());
        const ReferenceImage reference = DecodeReference(jpeg);
        Picture picture;
        // A fresh Picture has no size yet, so its first frame reports kNewSize.
        ASSERT_EQ(Decode(jpeg, picture), DecodeOutcome::kNewSize);
        EXPECT_EQ(picture.Header().biWidth, static_cast<gdi::LONG>(reference.width));
        EXPECT_EQ(picture.Header().biHeight, static_cast<gdi::LONG>(reference.height));
        EXPECT_EQ(picture.Header().biSizeImage, DibStride(reference.width) * reference.height);
        EXPECT_EQ(PictureBytes(picture), ExpectedDib(reference));
    }
}

TEST(DecodeFrame, TopLeftOfTheImageIsTheLastRowInMemory) {
    // colour_64x48.jpg: top-left quadrant blue (#1040d0), the rest red (#e02010).
    Picture picture;
    ASSERT_EQ(Decode(ReadJpeg("colour_64x48.jpg"), picture), DecodeOutcome::kNewSize);
    // Row 47 in memory is the top image row. Pixel 4 starts at byte 12, inside the blue quadrant.
    const std::uint8_t* topLeft = picture.Bits() + std::size_t{47} * DibStride(64) + 3 * 4;
    const std::uint8_t* bottomLeft = picture.Bits() + 3 * 4;
    EXPECT_GT(topLeft[0], 0xA0);    // blue byte first
    EXPECT_LT(topLeft[2], 0x40);    // little red
    EXPECT_GT(bottomLeft[2], 0xA0); // red byte last
    EXPECT_LT(bottomLeft[0], 0x40);
}

TEST(DecodeFrame, SizesOfTheDibSection) {
    struct Case {
        const char* name;
        gdi::LONG width;
        std::uint32_t stride;
    };
    // For 642 pixels, 1926 bytes are rounded up to a stride of 1928.
    for (const Case& c : {Case{"colour_64x48.jpg", 64, 192}, Case{"wide_642x4.jpg", 642, 1928}}) {
        Picture picture;
        Decode(ReadJpeg(c.name), picture);
        EXPECT_EQ(picture.Header().biWidth, c.width) << c.name;
        EXPECT_EQ(DibStride(static_cast<std::uint32_t>(c.width)), c.stride) << c.name;
    }
    // At 640 x 480 the stride is 1920 with no padding, giving 921600 bytes.
    EXPECT_EQ(DibStride(640) * 480, 921600u);
}

TEST(DecodeFrame, PaddingStaysZeroWhenTheDibIsReused) {
    const std::vector<std::uint8_t> jpeg = ReadJpeg("wide_642x4.jpg");
    Picture picture;
    ASSERT_EQ(Decode(jpeg, picture), DecodeOutcome::kNewSize);
    // The second decode swaps the DIB sections, and the third swaps them back to the one written
    // first.
    ASSERT_EQ(Decode(jpeg, picture), DecodeOutcome::kShown);
    ASSERT_EQ(Decode(jpeg, picture), DecodeOutcome::kShown); // back in the first DIB section again
    for (std::uint32_t row = 0; row < 4; ++row) {
        // Bytes 1926 and 1927 of each 1928-byte row are padding.
        const std::uint8_t* end = picture.Bits() + std::size_t{row} * 1928 + 642 * 3;
        EXPECT_EQ(end[0], 0);
        EXPECT_EQ(end[1], 0);
    }
}

TEST(DecodeFrame, AFrameOfAnotherSizeMakesANewPicture) {
    Picture picture;
    EXPECT_EQ(Decode(ReadJpeg("colour_64x48.jpg"), picture), DecodeOutcome::kNewSize);
    EXPECT_EQ(Decode(ReadJpeg("colour_64x48.jpg"), picture), DecodeOutcome::kShown);
    // The size changes here, so ShowBack reports it and drops the old back DIB.
    EXPECT_EQ(Decode(ReadJpeg("grey_32x16.jpg"), picture), DecodeOutcome::kNewSize);
    EXPECT_EQ(picture.Header().biWidth, 32);
}

TEST(DecodeFrame, FramesTheLibraryGivesUpOnKeepThePreviousPicture) {
    const std::vector<std::uint8_t> good = ReadJpeg("scene_160x120.jpg");
    std::vector<std::uint8_t> corrupt = ReadJpeg("colour_64x48.jpg");
    // The start-of-frame marker's sample precision: 8 becomes 3, which no decoder takes.
    for (std::size_t i = 0; i + 4 < corrupt.size(); ++i) {
        // The precision byte is four bytes after the marker's first byte: two marker bytes, then a
        // two-byte segment length.
        if (corrupt[i] == 0xFF && corrupt[i + 1] == 0xC0) {
            corrupt[i + 4] = 3;
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
    };
    const Case cases[] = {
        {"corrupt header", corrupt},
        {"truncated in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"not a JPEG", std::vector<std::uint8_t>(500, 0x55)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        // Each case starts from a good 160 x 120 picture, so any change to it would show.
        ASSERT_EQ(Decode(good, picture), DecodeOutcome::kNewSize);
        const std::vector<std::uint8_t> before = PictureBytes(picture);
        EXPECT_EQ(Decode(c.frame, picture), DecodeOutcome::kDropped);
        EXPECT_EQ(PictureBytes(picture), before);
        EXPECT_EQ(picture.Header().biWidth, 160);
    }
}

TEST(DecodeFrame, FrameEndingInItsImageDataIsShownWithTheRestFilledIn) {
    const std::vector<std::uint8_t> good = ReadJpeg("scene_160x120.jpg");
    // The cut falls inside the image data. The memory source then supplies an end-of-image marker,
    // and the frame is shown at full height.
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    Picture picture;
    EXPECT_EQ(Decode(truncated, picture), DecodeOutcome::kNewSize);
    EXPECT_EQ(picture.Header().biHeight, 120);
}

TEST(DecodeFrame, PictureTooLargeForADibSectionLeavesNoPicture) {
    std::vector<std::uint8_t> huge = ReadJpeg("colour_64x48.jpg");
    // Height and width in the start-of-frame segment become 65500 x 65500: over 12 GB of rows.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // Bytes 5 and 6 hold the height and bytes 7 and 8 the width.
            huge[i + 5] = huge[i + 7] = 0xFF;
            huge[i + 6] = huge[i + 8] = 0xDC;
            break;
        }
    }
    Picture picture;
    ASSERT_EQ(Decode(ReadJpeg("colour_64x48.jpg"), picture), DecodeOutcome::kNewSize);
    // Unlike a dropped frame, this one does not keep the previous picture: Dib() is null and
    // Size() is 0.
    EXPECT_EQ(Decode(huge, picture), DecodeOutcome::kNoPicture);
    EXPECT_EQ(picture.Dib(), nullptr);
    EXPECT_EQ(picture.Size(), 0u);
    // And the next good frame makes a picture again.
    EXPECT_EQ(Decode(ReadJpeg("colour_64x48.jpg"), picture), DecodeOutcome::kNewSize);
}

} // namespace
} // namespace viewer
