#include "updater/shell/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vxfarsend {

namespace {

constexpr int kBarWidth = 40;

int TerminalColumns(std::FILE* terminal) {
    winsize size{};
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

TerminalDisplay::TerminalDisplay(std::FILE* terminal)
    : terminal_(terminal), started_(std::chrono::steady_clock::now()) {}

void TerminalDisplay::SetStatus(std::string utf8) {
    status_ = std::move(utf8);
    active_ = true;
    Show();
}

void TerminalDisplay::SetPercent(int percent) {
    percent_ = percent;
    active_ = true;
    Show();
}

void TerminalDisplay::Show() {
    if (!active_)
        return;
    Hide();
    std::fprintf(terminal_, "%s\n%s", FittedStatus().c_str(), ProgressLine().c_str());
    std::fflush(terminal_);
    shown_ = true;
}

void TerminalDisplay::Hide() {
    if (!shown_)
        return;
    // Clear the bar's line, go up, clear the status line.
    std::fputs("\r\033[K\033[A\033[K", terminal_);
    shown_ = false;
}

void TerminalDisplay::Finish() {
    if (!shown_)
        return;
    shown_ = false;
    std::fputs("\n", terminal_);
    std::fflush(terminal_);
}

// A status wider than the terminal would wrap, and going up one line would no longer reach its
// start. Characters outside ASCII are counted as two columns, as the Japanese ones are.
std::string TerminalDisplay::FittedStatus() const {
    const int columns = TerminalColumns(terminal_) - 1;
    int used = 0;
    for (std::size_t i = 0; i < status_.size(); ++i) {
        if (!StartsCharacter(status_[i]))
            continue;
        used += static_cast<unsigned char>(status_[i]) < 0x80 ? 1 : 2;
        if (used > columns)
            return status_.substr(0, i);
    }
    return status_;
}

std::string TerminalDisplay::ProgressLine() const {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count();
    const std::string filled(static_cast<std::size_t>(percent_ * kBarWidth / 100), '#');
    char line[96];
    std::snprintf(line, sizeof line, "[%-*s] %3d%%  %lld:%02lld", kBarWidth, filled.c_str(), percent_,
                  static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return line;
}

} // namespace vxfarsend
