/*
 * ExitProcess either hands the code to a handler that tests installed and returns, or flushes the
 * C streams and ends the process with _exit.
 */
#include "platform/win32/process_exit.h"

#include <cstdio>
#include <unistd.h>

namespace win32 {
namespace {

std::function<void(unsigned)> exit_handler;

} // namespace

void SetExitHandler(std::function<void(unsigned)> handler) {
    exit_handler = std::move(handler);
}

void ExitProcess(unsigned code) {
    if (exit_handler) {
        exit_handler(code);
        return;
    }
    // _exit skips the C library's own flushing, so all output streams are flushed here first.
    std::fflush(nullptr);
    _exit(static_cast<int>(code));
}

} // namespace win32
