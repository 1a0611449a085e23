#pragma once

#include <functional>

namespace vcl {

// Runs `routine` on the thread of the Qt application object, between two events, and waits
// until it returned; an exception it raises comes back to the caller. On that thread itself, or
// without an application object, it runs at once.
void RunOnMainThread(const std::function<void()>& routine);

bool IsMainThread();

} // namespace vcl
