#pragma once

// Decoding of one JPEG frame into the picture with the JPEG library's release 6b interface.

#include "viewer/display/picture.h"

#include <cstddef>
#include <cstdint>

namespace viewer {

enum class DecodeOutcome {
    kShown,     // the frame is the picture now, of the same size as before
    kNewSize,   // the frame is the picture now, of another size (or the first one)
    kNoPicture, // its DIB section could not be created: no picture is left
    kDropped,   // the library gave up on the frame; the picture is as it was
};

// Colour and grey-scale JPEGs are shown as 24-bit BGR; a grey one as grey.
DecodeOutcome DecodeFrame(const std::uint8_t* data, std::size_t size, Picture& picture);

} // namespace viewer
