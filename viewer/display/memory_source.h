#pragma once

// A JPEG source manager over a frame in memory. When the data runs out it supplies an end-of-image
// marker, so a frame that ends early still decodes, silently.

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

namespace viewer {

struct MemorySource {
    jpeg_source_mgr manager; // first, so the library's pointer is also ours
    JOCTET* spare;           // where the inserted end-of-image marker is written
    std::size_t spareSize;
};

// Attaches a MemorySource over `size` bytes at `data`; record and spare buffer come from the
// decompressor's permanent pool and go with it.
void AttachMemorySource(j_decompress_ptr decompressor, const JOCTET* data, std::size_t size);

} // namespace viewer
