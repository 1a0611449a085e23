#pragma once

#include <functional>

namespace win32 {

// Thrown by a test's exit handler so that the thread that ended the process unwinds instead.
struct ProcessEnded {
    unsigned code;
};

// Ends the process with `code`: runs the registered exit actions, then the exit handler. The
// default handler flushes the C streams and ends the process at once, from whichever thread.
[[noreturn]] void ExitProcess(unsigned code);

// Replaces the handler; it must not return (a test handler throws ProcessEnded). An empty
// function restores the default.
void SetExitHandler(std::function<void(unsigned)> handler);

// An action that runs when the process is ended through ExitProcess, for as long as the object
// lives. Actions run on the thread that ends the process, newest first.
class ExitAction {
public:
    explicit ExitAction(std::function<void()> action);
    ~ExitAction();
    ExitAction(const ExitAction&) = delete;
    ExitAction& operator=(const ExitAction&) = delete;

private:
    int id_;
};

} // namespace win32
