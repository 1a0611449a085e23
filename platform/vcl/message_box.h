#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vcl {

// Flags and answers of the Windows message box.
constexpr int MB_OK = 0x00;
constexpr int MB_YESNO = 0x04;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    std::string Text;    // CP932
    std::string Caption; // CP932
    int Flags = 0;

    bool operator==(const MessageBoxRequest&) const = default;
};

// Shows a box and returns the button pressed. Called on the main thread only.
class MessageBoxResponder {
public:
    virtual ~MessageBoxResponder() = default;
    virtual int Answer(const MessageBoxRequest& box) = 0;
};

// The first answer of a box with buttons that no one chose: OK, or No for a question.
int DefaultAnswer(int flags);

// Records every box and answers from a queue of chosen answers, then with DefaultAnswer.
class RecordingResponder : public MessageBoxResponder {
public:
    int Answer(const MessageBoxRequest& box) override;
    void SetNextAnswer(int answer);
    std::vector<MessageBoxRequest> Boxes() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<int> answers_;
};

// Writes each box as one line "BOX <flags> <caption>: <text>", UTF-8, line breaks as "\n".
// Questions are answered Yes only when `answer_yes`.
class StreamResponder : public MessageBoxResponder {
public:
    StreamResponder(std::FILE* stream, bool answer_yes) : stream_(stream), answerYes_(answer_yes) {}
    int Answer(const MessageBoxRequest& box) override;

private:
    std::FILE* stream_;
    bool answerYes_;
};

// The one place boxes go; by default a StreamResponder on stderr answering No. Returns the
// responder it replaces (null for the default).
std::shared_ptr<MessageBoxResponder> SetMessageBoxResponder(std::shared_ptr<MessageBoxResponder> responder);

// Installs a RecordingResponder for a test's lifetime and restores the previous one.
class ScopedRecordingResponder {
public:
    ScopedRecordingResponder();
    ~ScopedRecordingResponder();
    ScopedRecordingResponder(const ScopedRecordingResponder&) = delete;
    ScopedRecordingResponder& operator=(const ScopedRecordingResponder&) = delete;
    RecordingResponder& operator*() const { return *responder_; }
    RecordingResponder* operator->() const { return responder_.get(); }

private:
    std::shared_ptr<RecordingResponder> responder_;
    std::shared_ptr<MessageBoxResponder> previous_;
};

// Raises a box from any thread: it is carried to the main thread and waited for.
int ShowMessageBox(const std::string& text, const std::string& caption, int flags);

} // namespace vcl
