/*
 * Builds a synthetic 1920 x 1080 RGB picture row by row and compresses it to JPEG in memory with
 * libjpeg, for the viewer benchmarks to use as camera frames. The seed shifts the red and blue
 * channels, so different seeds give different frames of about the same size.
 */
#pragma once

// A 1920 x 1080 JPEG made with the JPEG library from a moving-gradient picture, as a camera frame.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace viewer::bench {

inline std::vector<std::uint8_t> MakeFullHdJpeg(int seed = 0) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // jpeg_mem_dest makes the library allocate the output buffer and set output and outputSize
    // when compression finishes; that buffer is copied out and freed further down.
    jpeg_mem_dest(&compressor, &output, &outputSize);
    compressor.image_width = kWidth;
    compressor.image_height = kHeight;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    // Quality 85; TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&compressor, 85, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    std::vector<std::uint8_t> row(kWidth * 3);
    while (compressor.next_scanline < kHeight) {
        const int y = static_cast<int>(compressor.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            // The casts to uint8_t wrap: at x = 1919 with seed 0 the red value is 239, and with
            // seed 40 it is 279, stored as 23.
            row[x * 3 + 0] = static_cast<std::uint8_t>(x / 8 + seed);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y / 4 + (x * y) / 5000);
            row[x * 3 + 2] = static_cast<std::uint8_t>(((x ^ y) & 0x3F) * 3 + seed);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // Copied into a vector because the library's buffer came from malloc and has to be released
    // with free.
    std::vector<std::uint8_t> jpeg(output, output + outputSize);
    std::free(output);
    return jpeg;
}

} // namespace viewer::bench
