#include "platform/wininet/data_address.h"
#include "platform/wininet/ftp_reply.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Server text split into lines, as the control connection hands them over, and every parsed reply offered
// to the data address parsers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vx::wininet::ReplyAssembler assembler;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto progress = assembler.AddLine(line);
        if (progress == vx::wininet::ReplyAssembler::Progress::TooLong)
            return 0;
        if (progress == vx::wininet::ReplyAssembler::Progress::Complete) {
            const vx::wininet::FtpReply reply = assembler.Take();
            vx::wininet::EpsvPort(reply.text);
            vx::wininet::PasvPort(reply.text);
        }
    }
    return 0;
}
