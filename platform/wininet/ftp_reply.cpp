/*
 * Turns received lines into FtpReply values: ReplyCode reads a leading code and ReplyAssembler
 * joins lines until a reply ends, under a byte cap.
 */
#include "platform/wininet/ftp_reply.h"

#include <utility>

namespace vx::wininet {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EndsMultiLine(std::string_view line, std::string_view code) {
    return line.substr(0, 3) == code && (line.size() == 3 || line[3] == ' ');
}

} // namespace

int ReplyCode(std::string_view line) {
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

ReplyAssembler::Progress ReplyAssembler::AddLine(std::string_view line) {
    // The 2 counts the CR LF that would join this line; a line that would pass the cap is not
    // added.
    if (text_.size() + line.size() + 2 > kMaxReplyBytes)
        return Progress::TooLong;
    if (!started_) {
        started_ = true;
        code_ = ReplyCode(line);
        text_.assign(line);
        const bool opensMultiLine = code_ != 0 && line.size() > 3 && line[3] == '-';
        return opensMultiLine ? Progress::NeedMore : Progress::Complete;
    }
    text_.append("\r\n").append(line);
    // The end code is the first three characters of the text, the first line's code: after
    // "220-Hi", "220 ok" ends the reply and "221 x" does not.
    return EndsMultiLine(line, std::string_view(text_).substr(0, 3)) ? Progress::Complete
                                                                     : Progress::NeedMore;
}

FtpReply ReplyAssembler::Take() {
    FtpReply reply{code_, std::move(text_)};
    text_.clear();
    // Clearing started_ makes the next line the first line of a new reply.
    code_ = 0;
    started_ = false;
    return reply;
}

} // namespace vx::wininet
