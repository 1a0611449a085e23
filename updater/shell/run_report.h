#pragma once

#include "platform/vcl/message_box.h"
#include "platform/vcl/signal.h"
#include "updater/shell/program.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vxfarsend {

// The run's JSON report (--report FILE), kept current while the run goes on and written a last
// time however the program ends: through the event loop, or on a fatal path that ends the process.
// Wraps the batch front end and learns everything from the forms' models, their signals and the
// boxes, so it needs nothing from the worker.
class RunReport : public FrontEnd {
public:
    RunReport(std::string path, std::string address, FrontEnd& inner);
    ~RunReport() override;

    void Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) override;
    void Detach() override;
    // Writes the final report, then lets the inner front end have its last word.
    void Ending(int exit_code) override;

    // The program returns `exit_code`; writes the final report.
    void Finish(int exit_code);

private:
    // What became of one category in this run.
    enum class Outcome { Absent, NotReached, Sending, Sent, SentOnRetry, Failed };
    static const char* OutcomeName(Outcome outcome);

    class BoxRecorder;
    struct CategoryTrack {
        bool present = false;
        bool active = false;
        bool done = false;
        int misses = 0;
    };

    void RecordBox(const vcl::MessageBoxRequest& box, int answer);
    void FollowCategory(int index);
    void FollowStatus();
    void ScheduleWrite();
    void Write(std::optional<int> exit_code);
    QJsonObject ToJson(std::optional<int> exit_code) const;

    const std::string path_;
    const std::string address_;
    FrontEnd& inner_;
    const std::string started_;
    std::shared_ptr<BoxRecorder> boxes_;
    std::shared_ptr<vcl::MessageBoxResponder> previousResponder_;
    TVXFarsend* main_ = nullptr;
    std::vector<vcl::Signal::Connection> connections_;
    bool writePending_ = false;
    QObject timerContext_; // cancels a pending write when the report goes

    bool finalWritten_ = false;
    std::string logPath_;
    std::string identityBefore_;
    std::string identityAfter_;
    std::string status_;
    int percent_ = 0;
    QJsonArray boxesShown_;
    std::array<CategoryTrack, 13> categories_{};
};

} // namespace vxfarsend
