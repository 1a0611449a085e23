#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::wininet {

struct FtpReply {
    // The three-digit code that begins the reply, 0 when it begins otherwise.
    int code = 0;
    // All lines of the reply joined by CR LF, without the CR LF that ended the last one.
    std::string text;
};

// The code at the start of a line, 0 when the line does not begin with three digits.
int ReplyCode(std::string_view line);

// Collects the lines of one reply. A first line "ddd-" opens a multi-line reply that ends with a line
// beginning "ddd " or being just "ddd"; any other first line is a whole reply by itself, so a device's
// short or code-less answer still ends the read.
class ReplyAssembler {
public:
    // A server that sends more than this in one reply is not followed further.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    enum class Progress { NeedMore, Complete, TooLong };

    Progress AddLine(std::string_view line);
    // The reply after Complete; the assembler is ready for the next one.
    FtpReply Take();

private:
    std::string text_;
    int code_ = 0;
    bool started_ = false;
};

} // namespace vx::wininet
