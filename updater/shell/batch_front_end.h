#pragma once

#include "platform/vcl/message_box.h"
#include "platform/vcl/signal.h"
#include "updater/shell/program.h"
#include "updater/shell/terminal_display.h"

#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vxfarsend {

// The window-less front end: presses Update once with the address given, prints every box as
// "BOX <flags> <caption>: <text>" and every status text as "STATUS <text>", and ends the program
// with the run: 0 after a completed run, 2 when it ended otherwise, 3 when Update refused to start
// it. On a terminal the status text and the progress bar stay in two lines under the boxes.
class BatchFrontEnd : public FrontEnd {
public:
    BatchFrontEnd(std::string address, bool answer_yes, std::FILE* stream);
    ~BatchFrontEnd() override;

    void Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) override;
    void Detach() override;
    void Ending(int exit_code) override;

    static constexpr int kRunNotCompleted = 2;
    static constexpr int kRunRefused = 3;

private:
    class Responder;
    void PrintStatus(const std::string& text);
    void ShowProgress();

    std::string address_;
    std::FILE* stream_;
    std::optional<TerminalDisplay> display_; // only on a terminal
    QTimer clock_;                           // moves the elapsed time on
    TVXFarsend* main_ = nullptr;
    std::vector<vcl::Signal::Connection> connections_;
};

} // namespace vxfarsend
