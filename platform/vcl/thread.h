#pragma once

#include <functional>
#include <memory>

namespace vcl {

// A thread object: created suspended, started by Resume, optionally freeing itself when Execute
// returns. It talks to the windows only through Synchronize.
class TThread {
public:
    // Only suspended creation is offered: a derived object is complete only after this
    // constructor returned, so the thread starts at Resume.
    explicit TThread(bool CreateSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Resume();
    // Blocks until Execute returned; not for a thread that frees itself.
    void WaitFor();

    bool FreeOnTerminate = false;
    // Runs on the main thread after Execute returned, before the object frees itself.
    std::function<void()> OnTerminate;

protected:
    virtual void Execute() = 0;
    // Runs `routine` on the main thread between two events; the thread waits until it returned.
    void Synchronize(const std::function<void()>& routine);

private:
    struct State;
    void Run();
    std::shared_ptr<State> state_;
};

} // namespace vcl
