#pragma once

#include "platform/com/unknown.h"

namespace viewer {

// The library's one class factory, made at the first request and kept until the library unloads.
// It creates the plain object, or the aggregatable one under an outer object. Its own references
// do not keep the library loaded; LockServer does.
IClassFactory* ImageViewClassFactory();

} // namespace viewer
