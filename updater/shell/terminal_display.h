#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace vxfarsend {

// The two live lines at the bottom of a terminal in batch mode: the status text, rewritten in
// place, and under it the progress bar with the time since the run began. Whatever is printed
// between Hide() and Show() lands above them and scrolls as usual.
class TerminalDisplay {
public:
    explicit TerminalDisplay(std::FILE* terminal);

    void SetStatus(std::string utf8); // shown at once
    void SetPercent(int percent);     // shown at once
    void Show();                      // draws the lines again, once there is something to show
    void Hide();                      // erases them; the cursor is where the first one was
    // Leaves them as they are and moves below them.
    void Finish();

private:
    std::string FittedStatus() const;
    std::string ProgressLine() const;

    std::FILE* terminal_;
    std::chrono::steady_clock::time_point started_;
    std::string status_;
    int percent_ = 0;
    bool active_ = false;
    bool shown_ = false;
};

} // namespace vxfarsend
