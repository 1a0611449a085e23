// Decoding a 1920 x 1080 JPEG into the control's DIB section, against the JPEG library decoding the
// same JPEG into a flat RGB buffer.

#include "bench/viewer/test_jpeg.h"
#include "viewer/display/frame_decoder.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<std::uint8_t>& Jpeg() {
    static const std::vector<std::uint8_t> jpeg = viewer::bench::MakeFullHdJpeg();
    return jpeg;
}

void BM_DecodeIntoDib(benchmark::State& state) {
    viewer::Picture picture;
    for (auto _ : state) {
        const viewer::DecodeOutcome outcome = viewer::DecodeFrame(Jpeg().data(), Jpeg().size(), picture);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetLabel(std::to_string(Jpeg().size()) + " bytes");
}
BENCHMARK(BM_DecodeIntoDib)->Unit(benchmark::kMillisecond);

// Decodes the test JPEG with the library's defaults; readRow reads the next scanline.
template <typename ReadRow> void DecodeRows(ReadRow readRow) {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, Jpeg().data(), static_cast<unsigned long>(Jpeg().size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    while (decompressor.output_scanline < decompressor.output_height)
        readRow(decompressor);
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
}

void BM_DecodeIntoFlatBuffer(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(1920 * 1080 * 3);
    for (auto _ : state) {
        DecodeRows([&](jpeg_decompress_struct& decompressor) {
            JSAMPROW row =
                pixels.data() + std::size_t{decompressor.output_width} * 3 * decompressor.output_scanline;
            jpeg_read_scanlines(&decompressor, &row, 1);
        });
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodeIntoFlatBuffer)->Unit(benchmark::kMillisecond);

// The other route to the same DIB bytes: RGB scanlines into a row buffer, each pixel then stored
// as B, G, R in the bottom-up row.
void BM_DecodeRgbRowsThenSwapIntoDib(benchmark::State& state) {
    const std::size_t stride = (1920 * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> dib(stride * 1080);
    std::vector<std::uint8_t> row(1920 * 3);
    for (auto _ : state) {
        DecodeRows([&](jpeg_decompress_struct& decompressor) {
            std::uint8_t* target =
                dib.data() + (decompressor.output_height - 1 - decompressor.output_scanline) * stride;
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&decompressor, rows, 1);
            for (std::size_t x = 0; x < decompressor.output_width; ++x) {
                target[x * 3 + 0] = row[x * 3 + 2];
                target[x * 3 + 1] = row[x * 3 + 1];
                target[x * 3 + 2] = row[x * 3 + 0];
            }
        });
        benchmark::DoNotOptimize(dib.data());
    }
}
BENCHMARK(BM_DecodeRgbRowsThenSwapIntoDib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
