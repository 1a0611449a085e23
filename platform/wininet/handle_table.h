#pragma once

#include "platform/wininet/wininet.h"

#include <memory>

namespace vx::wininet {

class HandleObject {
public:
    virtual ~HandleObject() = default;
    // Ends the object's work: calls still running on other threads return soon after.
    virtual void Close() = 0;
};

// Handles are numbers that are never reused: a closed handle is unknown from then on, not dangling. A call
// holds its own reference to the object, so closing the handle never frees what a running call uses.
HINTERNET AddHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> FindHandle(HINTERNET handle);
// Removes the handle and returns its object, or null when the handle is not open.
std::shared_ptr<HandleObject> TakeHandle(HINTERNET handle);

template <class Object> std::shared_ptr<Object> FindHandleOf(HINTERNET handle) {
    return std::dynamic_pointer_cast<Object>(FindHandle(handle));
}

} // namespace vx::wininet
