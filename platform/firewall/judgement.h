#pragma once

namespace firewall {

// What a backend makes of its rules for a new inbound TCP connection from the device.
enum class Judgement { Admits, Blocks, CannotTell };

} // namespace firewall
