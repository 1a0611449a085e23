/*
 * Keeps a JSON report of the run up to date by following the main form's category labels, status
 * bar, progress bar and identity fields, and by recording every message box through a responder it
 * puts in front of the existing one. Each change calls ScheduleWrite, which gathers all changes
 * inside one short delay into a single write on the Qt event loop. Finish or Ending writes the
 * final report with the exit code and end time, and after that every later write, a pending one
 * included, does nothing. Attach connects the signals, and Detach drops them before the form goes
 * away.
 */
#include "updater/shell/run_report.h"

#include "platform/vcl/text.h"
#include "updater/shell/vx_farsend.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace vxfarsend {

namespace {

// The names the device and the labels LD1 to LD13 use, in category order.
constexpr std::array<const char*, 13> kCategoryNames{"CPU",    "FPGA", "RESIZE", "WEB0",  "WEB1",
                                                     "CURSOR", "ICON", "SDT",    "GAMMA", "SCENE",
                                                     "LOGO",   "SIP",  "FONT"};

// The status text of a failed attempt; a category that shows it twice has failed.
constexpr const char* kRetryStatus = "UpdateMiss!! Now we reconnect and retry it.";

// A burst of progress steps shares one write; the final write never waits for this delay.
constexpr auto kLiveWriteDelay = std::chrono::milliseconds(100);

// UTC with milliseconds, used for both the start and the end of the run.
std::string Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// Form texts are held in CP932 and are converted to UTF-8 for the JSON; an empty text is written
// as null.
QJsonValue TextOrNull(const std::string& cp932) {
    if (cp932.empty())
        return QJsonValue::Null;
    return QString::fromStdString(vcl::ToUtf8(cp932));
}

// Any answer other than IDYES or IDNO is recorded as "OK".
const char* AnswerName(int answer) {
    switch (answer) {
    case vcl::IDYES:
        return "Yes";
    case vcl::IDNO:
        return "No";
    default:
        return "OK";
    }
}

} // namespace

// Sits in front of the batch front end's responder: every box is answered there, then recorded.
class RunReport::BoxRecorder : public vcl::MessageBoxResponder {
public:
    explicit BoxRecorder(RunReport& report) : report_(report) {}
    void SetInner(std::shared_ptr<vcl::MessageBoxResponder> inner) { inner_ = std::move(inner); }
    // The inner responder answers first, so the recorded answer is the one the program goes on
    // with.
    int Answer(const vcl::MessageBoxRequest& box) override {
        const int answer = inner_->Answer(box);
        report_.RecordBox(box, answer);
        return answer;
    }

private:
    RunReport& report_;
    std::shared_ptr<vcl::MessageBoxResponder> inner_;
};

// The recorder is installed in the constructor, so boxes shown before Attach are recorded too; the
// responder it replaces becomes the inner one, or a responder printing to stderr when none was
// set.
RunReport::RunReport(std::string path, std::string address, FrontEnd& inner)
    : path_(std::move(path)), address_(std::move(address)), inner_(inner), started_(Now()),
      boxes_(std::make_shared<BoxRecorder>(*this)) {
    previousResponder_ = vcl::SetMessageBoxResponder(boxes_);
    boxes_->SetInner(previousResponder_ ? previousResponder_
                                        : std::make_shared<vcl::StreamResponder>(stderr, false));
}

// Puts back the responder that was in place before construction, even if that was none.
RunReport::~RunReport() {
    vcl::SetMessageBoxResponder(previousResponder_);
}

const char* RunReport::OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Absent:
        return "absent";
    case Outcome::NotReached:
        return "not reached";
    case Outcome::Sending:
        return "sending";
    case Outcome::Sent:
        return "sent";
    case Outcome::SentOnRetry:
        return "sent on retry";
    case Outcome::Failed:
        return "failed";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// The inner front end is attached first. The label connection captures each label's index, and the
// bar's percent is computed relative to Min, so Min 0, Max 200 and Position 50 give 25. A span of
// zero gives 0, and the integer division truncates.
void RunReport::Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) {
    inner_.Attach(main, about, files);
    main_ = &main;
    logPath_ = main.LogPath();
    static_assert(kCategoryNames.size() == std::tuple_size_v<decltype(main.LD)>);
    for (int i = 0; i < static_cast<int>(main.LD.size()); ++i)
        connections_.push_back(main.LD[i]->Changed.Connect([this, i] { FollowCategory(i); }));
    connections_.push_back(main.StatusBar.TextSet.Connect([this] { FollowStatus(); }));
    connections_.push_back(main.ProgressBar.Changed.Connect([this] {
        const auto& bar = main_->ProgressBar;
        const int span = bar.Max() - bar.Min();
        percent_ = span > 0 ? (bar.Position() - bar.Min()) * 100 / span : 0;
        ScheduleWrite();
    }));
    connections_.push_back(main.KOBDS.Changed.Connect([this] {
        identityBefore_ = main_->KOBDS.Text();
        ScheduleWrite();
    }));
    connections_.push_back(main.KOADS.Changed.Connect([this] {
        identityAfter_ = main_->KOADS.Text();
        ScheduleWrite();
    }));
    // Writes the file at once, so it exists with the starting state before any signal fires.
    Write(std::nullopt);
}

// The connections are cleared before main_ becomes null, so no handler can reach a form that has
// gone.
void RunReport::Detach() {
    connections_.clear();
    main_ = nullptr;
    inner_.Detach();
}

// Passes a value to Write, which sets finalWritten_, so this is the last write.
void RunReport::Finish(int exit_code) {
    Write(exit_code);
}

void RunReport::Ending(int exit_code) {
    Finish(exit_code);
    inner_.Ending(exit_code);
}

// Boxes are appended in the order they were answered.
void RunReport::RecordBox(const vcl::MessageBoxRequest& box, int answer) {
    boxesShown_.append(QJsonObject{{"caption", QString::fromStdString(vcl::ToUtf8(box.Caption))},
                                   {"text", QString::fromStdString(vcl::ToUtf8(box.Text))},
                                   {"flags", box.Flags},
                                   {"answer", AnswerName(answer)}});
    ScheduleWrite();
}

// Blue marks a category that the search found, bold the one being sent.
void RunReport::FollowCategory(int index) {
    const vcl::TLabel& label = *main_->LD[index];
    CategoryTrack& track = categories_[index];
    // present is only ever set, never cleared, so a category stays found for the rest of the run.
    if (label.FontColor() == vcl::clBlue)
        track.present = true;
    // Bold turning on makes a category active, and bold turning off while it is active makes it
    // done; a label that is never bold stays neither.
    if (label.FontBold() && !track.active) {
        track.active = true;
    } else if (!label.FontBold() && track.active) {
        track.active = false;
        track.done = true;
    }
    ScheduleWrite();
}

void RunReport::FollowStatus() {
    const std::string& text = main_->StatusBar.SimpleText();
    status_ = text;
    // The text must match exactly. Each category active at that moment counts a miss, and two
    // misses make it Failed.
    if (text == kRetryStatus) {
        for (CategoryTrack& track : categories_)
            if (track.active)
                ++track.misses;
    }
    ScheduleWrite();
}

// The changes of a moment become one write; a run steps its progress bar hundreds of times.
void RunReport::ScheduleWrite() {
    // Only one timer is pending at a time, and later changes are picked up when it fires.
    if (writePending_)
        return;
    writePending_ = true;
    // timerContext_ is destroyed with the report, so the callback never runs after the report is
    // gone.
    QTimer::singleShot(kLiveWriteDelay, &timerContext_, [this] {
        writePending_ = false;
        Write(std::nullopt);
    });
}

// QSaveFile replaces the file whole on commit. A failure is only printed to stderr and does not
// stop the run.
void RunReport::Write(std::optional<int> exit_code) {
    if (finalWritten_)
        return;
    finalWritten_ = exit_code.has_value();
    QSaveFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(ToJson(exit_code)).toJson()) < 0 ||
        !file.commit())
        std::fprintf(stderr, "VXFarsend: the report %s could not be written: %s\n", path_.c_str(),
                     qPrintable(file.errorString()));
}

// Precedence: not found gives Absent, then two misses give Failed even if done, then active gives
// Failed at the end or Sending before it, then done gives Sent or, after one miss, SentOnRetry;
// found but never bold stays NotReached.
QJsonObject RunReport::ToJson(std::optional<int> exit_code) const {
    QJsonArray categories;
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const CategoryTrack& track = categories_[i];
        Outcome outcome = Outcome::NotReached;
        if (!track.present)
            outcome = Outcome::Absent;
        else if (track.misses >= 2)
            outcome = Outcome::Failed;
        else if (track.active) // a run that ends in the middle of a category has failed it
            outcome = exit_code ? Outcome::Failed : Outcome::Sending;
        else if (track.done)
            outcome = track.misses == 1 ? Outcome::SentOnRetry : Outcome::Sent;
        categories.append(QJsonObject{{"name", kCategoryNames[i]}, {"outcome", OutcomeName(outcome)}});
    }
    // ended and exitCode stay null until the final write.
    return QJsonObject{
        {"address", QString::fromStdString(vcl::ToUtf8(address_))},
        {"started", QString::fromStdString(started_)},
        {"ended", exit_code ? QJsonValue(QString::fromStdString(Now())) : QJsonValue::Null},
        {"exitCode", exit_code ? QJsonValue(*exit_code) : QJsonValue::Null},
        {"identityBefore", TextOrNull(identityBefore_)},
        {"identityAfter", TextOrNull(identityAfter_)},
        {"status", QString::fromStdString(vcl::ToUtf8(status_))},
        {"percent", percent_},
        {"categories", categories},
        {"boxes", boxesShown_},
        {"log", logPath_.empty() ? QJsonValue::Null : QJsonValue(QString::fromStdString(logPath_))},
    };
}

} // namespace vxfarsend
