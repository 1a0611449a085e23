/*
 * Maps handle values to shared objects under one mutex. AddHandle hands out the next number,
 * FindHandle returns another reference to the object, and TakeHandle removes the entry and gives
 * its reference to the caller.
 */
#include "platform/wininet/handle_table.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace vx::wininet {

namespace {

struct HandleTable {
    std::mutex mutex;
    // Incremented before use, so the first handle is 1 and a null handle is never found.
    std::uintptr_t lastNumber = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;
};

// Never destroyed: a side thread that was abandoned may still look up its handle while the process exits.
HandleTable& Table() {
    static HandleTable* const table = new HandleTable;
    return *table;
}

std::uintptr_t NumberOf(HINTERNET handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

HINTERNET AddHandle(std::shared_ptr<HandleObject> object) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const std::uintptr_t number = ++table.lastNumber;
    table.objects.emplace(number, std::move(object));
    return reinterpret_cast<HINTERNET>(number);
}

std::shared_ptr<HandleObject> FindHandle(HINTERNET handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(NumberOf(handle));
    return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<HandleObject> TakeHandle(HINTERNET handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(NumberOf(handle));
    if (found == table.objects.end())
        return nullptr;
    // Moved out before the erase, so the object outlives its entry and is destroyed only once the
    // caller and every running call drop their references.
    std::shared_ptr<HandleObject> object = std::move(found->second);
    table.objects.erase(found);
    return object;
}

} // namespace vx::wininet
