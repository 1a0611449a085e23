#pragma once

#include <functional>

namespace win32 {

// Ends the process with `code` at once: flushes the C streams and leaves without static
// destructors, which side threads abandoned after a watchdog could still race. With a handler
// set, calls it instead and returns. Main thread.
void ExitProcess(unsigned code);

// Replaces the end of the process for tests: the handler records the code and returns, and the
// caller carries on as if the process had gone. An empty function restores the default.
void SetExitHandler(std::function<void(unsigned)> handler);

} // namespace win32
