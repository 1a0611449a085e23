#pragma once

// The JPEG files of tests/data, made once with ImageMagick, and a reference decode with the JPEG
// library's plain RGB output.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace viewer::testing {

inline std::vector<std::uint8_t> ReadJpeg(const std::string& name) {
    std::ifstream file(std::string(VX_DISPLAY_TEST_DATA) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

struct ReferenceImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
    std::vector<std::uint8_t> pixels; // top row first, no padding
};

// Decodes with the library's default output colour space (RGB, or grey for a grey JPEG).
inline ReferenceImage DecodeReference(const std::vector<std::uint8_t>& jpeg) {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    ReferenceImage image{
        decompressor.output_width, decompressor.output_height, decompressor.output_components, {}};
    const std::size_t rowSize = std::size_t{image.width} * static_cast<std::size_t>(image.components);
    image.pixels.resize(rowSize * image.height);
    while (decompressor.output_scanline < image.height) {
        JSAMPROW row = image.pixels.data() + rowSize * decompressor.output_scanline;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return image;
}

} // namespace viewer::testing
