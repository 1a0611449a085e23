#pragma once

#include <functional>
#include <map>
#include <memory>

namespace vcl {

// Callbacks run after a model changed; views connect to follow the model. Main thread only.
class Signal {
    using Slots = std::map<int, std::function<void()>>;

public:
    // Disconnects when destroyed; safe to outlive the signal.
    class Connection {
    public:
        Connection() = default;
        Connection(std::weak_ptr<Slots> table, int id) : slots_(std::move(table)), id_(id) {}
        Connection(Connection&& other) noexcept { *this = std::move(other); }
        Connection& operator=(Connection&& other) noexcept;
        ~Connection() { Disconnect(); }
        void Disconnect();

    private:
        std::weak_ptr<Slots> slots_;
        int id_ = -1;
    };

    [[nodiscard]] Connection Connect(std::function<void()> slot);
    void Emit() const;

private:
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    int nextId_ = 0;
};

} // namespace vcl
