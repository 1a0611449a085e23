#pragma once

#include "platform/wininet/socket_address.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::wininet {

// The port of a "229 ... (|||port|)" reply to EPSV.
std::optional<std::uint16_t> EpsvPort(std::string_view reply);

// The port of a "227 ... (h1,h2,h3,h4,p1,p2)" reply to PASV. The host part is not used: the data
// connection goes to the control connection's peer, so a reply cannot send the file elsewhere.
std::optional<std::uint16_t> PasvPort(std::string_view reply);

// "PORT h1,h2,h3,h4,p1,p2" for an IPv4 listening address, "EPRT |2|address|port|" for IPv6.
std::string PortCommand(const SocketAddress& listening);

} // namespace vx::wininet
