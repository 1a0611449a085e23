/*
 * Feeds a frame that is already in memory to the JPEG library. All of its bytes are handed over at
 * attach time. A refill never reads more data: it supplies a two-byte end-of-image marker instead.
 * A skip past the end empties the buffer, so the next read gets that marker.
 */
#include "viewer/display/memory_source.h"

namespace viewer {
namespace {

constexpr std::size_t kSpareSize = 4096;

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The library calls this whenever the buffer is empty. Returning TRUE with the marker each time
// lets a cut-off frame end instead of failing for lack of data.
boolean FillInputBuffer(j_decompress_ptr decompressor) {
    auto* source = reinterpret_cast<MemorySource*>(decompressor->src);
    source->spare[0] = 0xFF;
    source->spare[1] = JPEG_EOI;
    source->manager.next_input_byte = source->spare;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr decompressor, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr& manager = *decompressor->src;
    const auto skipped = static_cast<std::size_t>(count);
    // For a skip longer than what is left, say 10 bytes with 4 remaining, only the 4 are dropped.
    if (skipped > manager.bytes_in_buffer) {
        manager.next_input_byte += manager.bytes_in_buffer;
        manager.bytes_in_buffer = 0; // the next read asks FillInputBuffer
        return;
    }
    manager.next_input_byte += skipped;
    manager.bytes_in_buffer -= skipped;
}

} // namespace

void AttachMemorySource(j_decompress_ptr decompressor, const JOCTET* data, std::size_t size) {
    auto* source = static_cast<MemorySource*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(MemorySource)));
    source->spare = static_cast<JOCTET*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, kSpareSize));
    source->spareSize = kSpareSize;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = data;
    source->manager.bytes_in_buffer = size;
    decompressor->src = &source->manager;
}

} // namespace viewer
