/*
 * Routes every message box to one replaceable responder held under a mutex. ShowMessageBox carries
 * the request to the main thread through RunOnMainThread and asks whichever responder is current
 * at that moment. When none has been installed, a StreamResponder on stderr that answers No is
 * created on first use. RecordingResponder keeps the boxes and a queue of answers for tests, and
 * ScopedRecordingResponder swaps one in and back out.
 */
#include "platform/vcl/message_box.h"

#include "platform/vcl/main_thread.h"
#include "platform/vcl/text.h"

namespace vcl {
namespace {

std::mutex responder_mutex;
std::shared_ptr<MessageBoxResponder> current_responder;

std::shared_ptr<MessageBoxResponder> Responder() {
    std::lock_guard lock(responder_mutex);
    // Created lazily under the lock, so concurrent first calls share one default responder.
    if (!current_responder)
        current_responder = std::make_shared<StreamResponder>(stderr, false);
    return current_responder;
}

// Swaps under the lock and returns what was held before; that is null until the first box is
// raised or a responder is set.
std::shared_ptr<MessageBoxResponder> Exchange(std::shared_ptr<MessageBoxResponder> responder) {
    std::lock_guard lock(responder_mutex);
    std::swap(current_responder, responder);
    return responder;
}

std::string EscapeLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR directly before an LF is dropped, so "\r\n" becomes a single backslash-n, and a
        // lone CR or LF each becomes one too: "a\r\nb\rc" gives a, backslash-n, b, backslash-n, c.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

} // namespace

int DefaultAnswer(int flags) {
    // Only the low four bits, which hold the button kind, are compared, so icon bits don't matter.
    // MB_YESNO | MB_ICONWARNING is 0x34, whose low bits are 4, giving IDNO.
    return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

int RecordingResponder::Answer(const MessageBoxRequest& box) {
    std::lock_guard lock(mutex_);
    // Every box is recorded, also when no chosen answer is left.
    boxes_.push_back(box);
    if (answers_.empty())
        return DefaultAnswer(box.Flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingResponder::SetNextAnswer(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRequest> RecordingResponder::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

void RecordingResponder::Clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    answers_.clear();
}

int StreamResponder::Answer(const MessageBoxRequest& box) {
    std::fprintf(stream_, "BOX %d %s: %s\n", box.Flags, ToUtf8(EscapeLineBreaks(box.Caption)).c_str(),
                 ToUtf8(EscapeLineBreaks(box.Text)).c_str());
    std::fflush(stream_);
    if ((box.Flags & 0x0F) == MB_YESNO)
        return answerYes_ ? IDYES : IDNO;
    return IDOK;
}

std::shared_ptr<MessageBoxResponder> SetMessageBoxResponder(std::shared_ptr<MessageBoxResponder> responder) {
    return Exchange(std::move(responder));
}

ScopedRecordingResponder::ScopedRecordingResponder()
    : responder_(std::make_shared<RecordingResponder>()), previous_(Exchange(responder_)) {}

ScopedRecordingResponder::~ScopedRecordingResponder() {
    Exchange(previous_);
}

int ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
    const MessageBoxRequest box{text, caption, flags};
    int answer = IDOK;
    // Capturing by reference holds because RunOnMainThread waits until the lambda has returned.
    RunOnMainThread([&] { answer = Responder()->Answer(box); });
    return answer;
}

} // namespace vcl
