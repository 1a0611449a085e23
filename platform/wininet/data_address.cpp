/*
 * Reads the data port from PASV and EPSV replies and builds PORT or EPRT commands for a listening
 * address; ReadNumber does the bounded decimal reads for both parsers, and each refuses port 0.
 */
#include "platform/wininet/data_address.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vx::wininet {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number of at most `maxValue` at `text[at]`, moving `at` past it.
std::optional<unsigned> ReadNumber(std::string_view text, std::size_t& at, unsigned maxValue) {
    unsigned value = 0;
    const char* first = text.data() + at;
    // from_chars takes no sign or leading space and fails on values past unsigned, so at stays put
    // on any failure.
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || value > maxValue)
        return std::nullopt;
    at += static_cast<std::size_t>(end - first);
    return value;
}

} // namespace

std::optional<std::uint16_t> EpsvPort(std::string_view reply) {
    std::size_t at = reply.find('(');
    // Five characters from the parenthesis is the shortest form, "(|||1", that can hold a port.
    if (at == std::string_view::npos || reply.size() < at + 5)
        return std::nullopt;
    const char delimiter = reply[at + 1];
    // The delimiter may be any non-digit but must appear three times in a row.
    if (IsDigit(delimiter) || reply[at + 2] != delimiter || reply[at + 3] != delimiter)
        return std::nullopt;
    // Example: "229 Ok (|||6446|)" leaves at on the 6, reads 6446, then needs "|)".
    at += 4;
    const std::optional<unsigned> port = ReadNumber(reply, at, 65535);
    if (!port || *port == 0 || at + 1 >= reply.size() || reply[at] != delimiter || reply[at + 1] != ')')
        return std::nullopt;
    return static_cast<std::uint16_t>(*port);
}

std::optional<std::uint16_t> PasvPort(std::string_view reply) {
    if (reply.size() < 4)
        return std::nullopt;
    // Skipping the four characters of "227 " keeps the reply code from being read as h1; with no
    // digit at all, at lands on the end and ReadNumber fails.
    const auto firstDigit = std::find_if(reply.begin() + 4, reply.end(), IsDigit);
    std::size_t at = static_cast<std::size_t>(firstDigit - reply.begin());
    std::array<unsigned, 6> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (at >= reply.size() || reply[at] != ',')
                return std::nullopt;
            ++at;
        }
        const std::optional<unsigned> number = ReadNumber(reply, at, 255);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    // Example: "(192,168,1,2,19,137)" gives 19 * 256 + 137 = 5001.
    const unsigned port = numbers[4] * 256 + numbers[5];
    if (port == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::string PortCommand(const SocketAddress& listening) {
    const std::uint16_t port = listening.Port();
    if (listening.Family() == AF_INET6)
        return "EPRT |2|" + listening.Host() + "|" + std::to_string(port) + "|";
    std::string host = listening.Host();
    std::replace(host.begin(), host.end(), '.', ',');
    // Port 5001 becomes ",19,137" after the host, whose dots are turned into commas.
    return "PORT " + host + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

} // namespace vx::wininet
