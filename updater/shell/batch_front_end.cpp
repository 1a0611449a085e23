#include "updater/shell/batch_front_end.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"
#include "updater/shell/vx_farsend.h"

#include <QTimer>
#include <unistd.h>

// Boxes go to the stream too, below a progress bar that is cleared first and drawn again after.
class BatchFrontEnd::Responder : public vcl::MessageBoxResponder {
public:
    Responder(BatchFrontEnd& owner, bool answer_yes) : owner_(owner), lines_(owner.stream_, answer_yes) {}
    int Answer(const vcl::MessageBoxRequest& box) override {
        owner_.ClearProgress();
        const int answer = lines_.Answer(box);
        owner_.DrawProgress();
        return answer;
    }

private:
    BatchFrontEnd& owner_;
    vcl::StreamResponder lines_;
};

BatchFrontEnd::BatchFrontEnd(std::string address, bool answer_yes, std::FILE* stream)
    : address_(std::move(address)), stream_(stream), terminal_(isatty(fileno(stream)) == 1) {
    vcl::SetMessageBoxResponder(std::make_shared<Responder>(*this, answer_yes));
}

BatchFrontEnd::~BatchFrontEnd() {
    ClearProgress();
    vcl::SetMessageBoxResponder(nullptr);
}

void BatchFrontEnd::Attach(TVXFarsend& main, TAboutBox&, TFilesS&) {
    main_ = &main;
    main.IPHost.SetText(address_);
    connections_.push_back(
        main.StatusBar.TextSet.Connect([this] { PrintStatus(main_->StatusBar.SimpleText()); }));
    connections_.push_back(main.ProgressBar.Changed.Connect([this] { DrawProgress(); }));
    // Only a completed run starts the closing timer; every other ending ends the program here.
    connections_.push_back(main.RunEnded.Connect([this] {
        if (!main_->Timer.Enabled())
            vcl::Application.Terminate(kRunNotCompleted);
    }));
    // One press of Update once the loop runs; a refusal ends the program.
    QTimer::singleShot(0, [this] {
        vcl::Application.Guard([this] { main_->UPDATEClick(); });
        if (!main_->RunInProgress())
            vcl::Application.Terminate(kRunRefused);
    });
}

void BatchFrontEnd::Detach() {
    connections_.clear();
    main_ = nullptr;
}

void BatchFrontEnd::PrintStatus(const std::string& text) {
    ClearProgress();
    std::fprintf(stream_, "STATUS %s\n", vcl::ToUtf8(text).c_str());
    std::fflush(stream_);
    DrawProgress();
}

void BatchFrontEnd::DrawProgress() {
    if (!terminal_ || !main_)
        return;
    const auto& bar = main_->ProgressBar;
    const int span = bar.Max() - bar.Min();
    const int percent = span > 0 ? (bar.Position() - bar.Min()) * 100 / span : 0;
    constexpr int kWidth = 40;
    const std::string filled(static_cast<std::size_t>(percent * kWidth / 100), '#');
    std::fprintf(stream_, "\r[%-*s] %3d%%", kWidth, filled.c_str(), percent);
    std::fflush(stream_);
    progress_shown_ = true;
}

void BatchFrontEnd::ClearProgress() {
    if (!progress_shown_)
        return;
    std::fputs("\r\033[K", stream_);
    progress_shown_ = false;
}
