#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace win32 {

// The exit code a thread reports while it still runs.
inline constexpr std::uint32_t STILL_ACTIVE = 259;

// A short-lived thread with an exit code, waited for with a time limit and abandoned after it.
// The thread shares its state with the handle: when the handle goes first, the thread still runs
// to its end on its own state and touches nothing the caller freed. The body owns what it needs
// (capture shared pointers, never references into the caller's frame).
class ThreadHandle {
public:
    // Starts body on a new thread; its return value is the exit code. A body that throws ends
    // with exit code 1. Null when no thread could be started.
    static std::unique_ptr<ThreadHandle> Start(std::function<std::uint32_t()> body);

    // True when the thread ended within the timeout.
    bool Wait(std::chrono::milliseconds timeout);
    // The exit code, or STILL_ACTIVE while the thread runs.
    std::uint32_t ExitCode() const;

    ~ThreadHandle();
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;

    struct State;

private:
    explicit ThreadHandle(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace win32
