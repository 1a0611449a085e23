/*
 * Parses the device's FTP replies: reply-code checks, the identity answer to r_inf and its fields,
 * and the context lines used in failure logs. Reads past a text's end are guarded by At or by size
 * checks.
 */
#include "updater/worker/device_reply.h"

#include <algorithm>

namespace {

constexpr std::size_t kIdentityLength = 31;
constexpr std::size_t kCameraCodeOffset = 34;
constexpr std::size_t kCameraCodeLength = 4;
constexpr std::size_t kBuildTokenLength = 6;

// Reads past the end as NUL, so a short text compares as if padded.
char At(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

} // namespace

bool ReplyHasCode(std::string_view reply, std::string_view code) {
    // Only three characters are compared. For example, "250 CWD" against "200" fails at index 1,
    // while "200 OK" passes after three equal characters.
    for (std::size_t i = 0; i < 3; ++i) {
        const char a = At(reply, i);
        const char b = At(code, i);
        if (a != b)
            return false;
        if (a == '\0')
            return true;
    }
    return true;
}

bool vxfarsend::IdentityAccepted(std::string_view reply) {
    return ReplyHasCode(reply, "123") && reply.find("VX") != std::string_view::npos;
}

std::string vxfarsend::IdentityText(std::string_view reply) {
    const std::size_t start = reply.find("VX");
    if (start == std::string_view::npos)
        return {};
    std::string text(reply.substr(start, kIdentityLength));
    // The identity is a C string on the device's side: it ends at the first NUL.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

std::string vxfarsend::CameraHeadCode(std::string_view reply) {
    const std::size_t start = reply.find("VX");
    // start plus the offset must lie inside the reply; substr then gives up to 4 characters.
    if (start == std::string_view::npos || start + kCameraCodeOffset >= reply.size())
        return {};
    return std::string(reply.substr(start + kCameraCodeOffset, kCameraCodeLength));
}

std::string vxfarsend::InstalledBuildToken(std::string_view identity) {
    std::size_t dots = 0;
    for (std::size_t i = 0; i < identity.size(); ++i) {
        // For example, "VX 1.2.3.456789A" gives "456789".
        if (identity[i] == '.' && ++dots == 3)
            return std::string(identity.substr(i + 1, kBuildTokenLength));
    }
    return {};
}

std::string vxfarsend::AnsweredContext(std::string_view command, std::string_view reply) {
    if (reply.empty())
        return std::string(command) + ": no reply (connection closed, refused or timed out)";
    // Only the text up to the first CR is quoted. When there is no CR, find returns npos and the
    // whole reply is kept.
    return std::string(command) + ": the device answered \"" +
           std::string(reply.substr(0, reply.find('\r'))) + "\"";
}

std::string vxfarsend::NoAnswerContext(std::string_view command, long long waitedMs) {
    return std::string(command) + ": no answer within " + std::to_string(waitedMs) + " ms";
}
