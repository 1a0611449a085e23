#include "updater/shell/batch_front_end.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"
#include "updater/shell/vx_farsend.h"

#include <unistd.h>

namespace vxfarsend {

// Boxes go to the stream too, above the terminal's live lines, which are taken away meanwhile.
class BatchFrontEnd::Responder : public vcl::MessageBoxResponder {
public:
    Responder(BatchFrontEnd& owner, bool answer_yes) : owner_(owner), lines_(owner.stream_, answer_yes) {}
    int Answer(const vcl::MessageBoxRequest& box) override {
        if (owner_.display_)
            owner_.display_->Hide();
        const int answer = lines_.Answer(box);
        if (owner_.display_)
            owner_.display_->Show();
        return answer;
    }

private:
    BatchFrontEnd& owner_;
    vcl::StreamResponder lines_;
};

BatchFrontEnd::BatchFrontEnd(std::string address, bool answer_yes, std::FILE* stream)
    : address_(std::move(address)), stream_(stream) {
    if (isatty(fileno(stream)) == 1) {
        display_.emplace(stream);
        clock_.setInterval(1000);
        QObject::connect(&clock_, &QTimer::timeout, [this] { display_->Show(); });
    }
    vcl::SetMessageBoxResponder(std::make_shared<Responder>(*this, answer_yes));
}

BatchFrontEnd::~BatchFrontEnd() {
    if (display_)
        display_->Finish();
    vcl::SetMessageBoxResponder(nullptr);
}

void BatchFrontEnd::Attach(TVXFarsend& main, TAboutBox&, TFilesS&) {
    main_ = &main;
    main.IPHost.SetText(address_);
    connections_.push_back(
        main.StatusBar.TextSet.Connect([this] { PrintStatus(main_->StatusBar.SimpleText()); }));
    connections_.push_back(main.ProgressBar.Changed.Connect([this] { ShowProgress(); }));
    if (display_)
        clock_.start();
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
    clock_.stop();
    connections_.clear();
    main_ = nullptr;
}

// A fatal path ends the process without unwinding; the shell's prompt still goes below.
void BatchFrontEnd::Ending(int) {
    if (display_)
        display_->Finish();
}

void BatchFrontEnd::PrintStatus(const std::string& text) {
    if (display_) {
        display_->SetStatus(vcl::ToUtf8(text));
        return;
    }
    std::fprintf(stream_, "STATUS %s\n", vcl::ToUtf8(text).c_str());
    std::fflush(stream_);
}

void BatchFrontEnd::ShowProgress() {
    if (!display_ || !main_)
        return;
    const auto& bar = main_->ProgressBar;
    const int span = bar.Max() - bar.Min();
    display_->SetPercent(span > 0 ? (bar.Position() - bar.Min()) * 100 / span : 0);
}

} // namespace vxfarsend
