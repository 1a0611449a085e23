#pragma once

#include "platform/com/type_library_dispatch.h"
#include "viewer/control/image_view_identity.h"

namespace viewer {

// IImageView's dispatch side from the type library in the library's resources; null when the
// library cannot be read or does not match IImageView's methods.
const TypeLibraryDispatch<IImageView>* ImageViewDispatch();

} // namespace viewer
