#pragma once

#include <mutex>

namespace gdi {

// A Win32 critical section: the thread that holds it may enter it again. Usable with
// std::lock_guard and std::unique_lock.
class CriticalSection {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace gdi
