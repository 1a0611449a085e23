#pragma once

#include "platform/vcl/message_box.h"
#include "platform/vcl/signal.h"
#include "updater/shell/program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The window-less front end: presses Update once with the address given, prints every box as
// "BOX <flags> <caption>: <text>" and every status text as "STATUS <text>", draws the progress
// bar when the stream is a terminal, and ends the program with the run: 0 after a completed run,
// 2 when it ended otherwise, 3 when Update refused to start it.
class BatchFrontEnd : public FrontEnd {
public:
    BatchFrontEnd(std::string address, bool answer_yes, std::FILE* stream);
    ~BatchFrontEnd() override;

    void Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) override;
    void Detach() override;

    static constexpr int kRunNotCompleted = 2;
    static constexpr int kRunRefused = 3;

private:
    class Responder;
    void PrintStatus(const std::string& text);
    void DrawProgress();
    void ClearProgress();

    std::string address_;
    std::FILE* stream_;
    bool terminal_;
    bool progress_shown_ = false;
    TVXFarsend* main_ = nullptr;
    std::vector<vcl::Signal::Connection> connections_;
};
