#include "viewer/display/frame_decoder.h"

#include "viewer/display/memory_source.h"

#include <csetjmp>

namespace viewer {
namespace {

// Rows handed to the library per read call.
constexpr int kRowsPerRead = 16;
constexpr long kLargestImageBuffers = 256L * 1024 * 1024;

// The error manager: a fatal error leaves the library by longjmp to DecodeFrame, the one place that
// catches it; warnings and trace messages are silent.
struct ErrorManager {
    jpeg_error_mgr manager; // first, so the library's pointer is also ours
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatalError(j_common_ptr common) {
    auto* errors = reinterpret_cast<ErrorManager*>(common->err);
    (*common->err->format_message)(common, errors->message); // kept for a debugger, shown nowhere
    std::longjmp(errors->resume, 1);
}

void OnMessage(j_common_ptr) {}

// Reads every scanline straight into the DIB rows, bottom row first in memory. The library writes BGR
// (its BGR output is byte for byte the RGB output with R and B swapped), and only width * 3 bytes
// of each row, so the padding stays zero.
void ReadRows(jpeg_decompress_struct& decompressor, std::uint8_t* bits) {
    const std::uint32_t height = decompressor.output_height;
    const std::uint32_t stride = DibStride(decompressor.output_width);
    JSAMPROW rows[kRowsPerRead];
    while (decompressor.output_scanline < height) {
        const std::uint32_t first = decompressor.output_scanline;
        int count = 0;
        while (count < kRowsPerRead && first + static_cast<std::uint32_t>(count) < height) {
            rows[count] = bits + std::size_t{height - 1 - first - static_cast<std::uint32_t>(count)} * stride;
            ++count;
        }
        jpeg_read_scanlines(&decompressor, rows, static_cast<JDIMENSION>(count));
    }
}

} // namespace

// No object with a destructor lives in this function or below a library call made from it: the
// longjmp out of OnFatalError would skip it.
DecodeOutcome DecodeFrame(const std::uint8_t* data, std::size_t size, Picture& picture) {
    jpeg_decompress_struct decompressor{};
    ErrorManager errors;
    decompressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnFatalError;
    errors.manager.output_message = OnMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.resume) != 0) {
        jpeg_destroy_decompress(&decompressor);
        return DecodeOutcome::kDropped;
    }
    jpeg_create_decompress(&decompressor);
    // Whole-image buffers (progressive frames) past this make the library give up on the frame
    // instead of taking whatever size a hostile header announces.
    decompressor.mem->max_memory_to_use = kLargestImageBuffers;
    AttachMemorySource(&decompressor, data, size);
    jpeg_read_header(&decompressor, TRUE);
    decompressor.out_color_space = JCS_EXT_BGR; // also turns grey-scale into three equal bytes
    jpeg_start_decompress(&decompressor);

    std::uint8_t* bits = picture.PrepareBack(decompressor.output_width, decompressor.output_height);
    if (bits == nullptr) {
        jpeg_destroy_decompress(&decompressor);
        return DecodeOutcome::kNoPicture;
    }
    ReadRows(decompressor, bits);
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return picture.ShowBack() ? DecodeOutcome::kNewSize : DecodeOutcome::kShown;
}

} // namespace viewer
