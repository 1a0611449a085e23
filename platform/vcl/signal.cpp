/*
 * Keeps slots in a shared map keyed by increasing ids, so Emit runs them in connect order. Each
 * Connection holds only a weak reference to the map and removes its own id, doing nothing once the
 * signal is gone.
 */
#include "platform/vcl/signal.h"

#include <vector>

namespace vcl {

Signal::Connection& Signal::Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Disconnect();
        slots_ = std::move(other.slots_);
        id_ = other.id_;
        // Leaves the source empty, so its destructor removes nothing.
        other.id_ = -1;
    }
    return *this;
}

void Signal::Connection::Disconnect() {
    if (auto table = slots_.lock())
        table->erase(id_);
    slots_.reset();
    id_ = -1;
}

Signal::Connection Signal::Connect(std::function<void()> slot) {
    const int id = nextId_++;
    slots_->emplace(id, std::move(slot));
    return Connection(slots_, id);
}

void Signal::Emit() const {
    // A slot may connect or disconnect others while running; run a snapshot, skipping the
    // slots removed meanwhile.
    std::vector<int> ids;
    for (const auto& [id, slot] : *slots_)
        ids.push_back(id);
    const auto keep_alive = slots_;
    for (int id : ids) {
        auto it = keep_alive->find(id);
        if (it != keep_alive->end()) {
            // Copied so that a slot which disconnects itself is not destroyed while it runs.
            auto slot = it->second;
            slot();
        }
    }
}

} // namespace vcl
