// Batch mode on a terminal: the status line and the progress bar stay in place under the boxes.
// The program runs a whole update against vxdevice with its standard error on a pseudo-terminal;
// the bytes it wrote are played on a small screen model.
#include "platform/posix/owned_fd.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <pty.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Rows of text as a terminal shows them after the bytes, with the row each text was written on.
class Screen {
public:
    void Play(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                ++row_;
                column_ = 0; // the pty's output processing turns \n into \r\n
            } else if (c == '\033') {
                ASSERT_LT(i + 2, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                const char command = bytes[i + 2];
                i += 2;
                if (command == 'K')
                    Row().resize(std::min(Row().size(), column_));
                else if (command == 'A')
                    row_ = row_ > 0 ? row_ - 1 : 0;
                else
                    FAIL() << "escape sequence " << command;
            } else {
                std::string& row = Row();
                if (row.size() < column_ + 1)
                    row.resize(column_ + 1, ' ');
                row[column_++] = c;
            }
        }
    }

    // The row on which each line of `bytes` starting with `prefix` was begun.
    std::set<std::size_t> RowsOf(const std::string& bytes, const std::string& prefix) {
        std::set<std::size_t> rows;
        std::size_t done = 0;
        for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
            Play(bytes.substr(done, at - done));
            done = at;
            rows.insert(row_);
        }
        Play(bytes.substr(done));
        return rows;
    }

    const std::vector<std::string>& Rows() const { return rows_; }

private:
    std::string& Row() {
        if (rows_.size() <= row_)
            rows_.resize(row_ + 1);
        return rows_[row_];
    }

    std::vector<std::string> rows_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

struct TerminalRun {
    int exitCode = -1;
    std::string bytes;
};

// Starts the program on a new pseudo-terminal of 100 columns in `folder` and reads all it writes.
TerminalRun RunOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(folder.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    vx::posix::OwnedFd terminal(master);
    TerminalRun run;
    if (pid < 0)
        return run;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(terminal.Get(), buffer, sizeof buffer);
        if (got > 0)
            run.bytes.append(buffer, static_cast<std::size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program and its terminal are gone
    }
    terminal.Reset();
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(BatchTerminal, TheCountdownRewritesOneLineUnderTheBoxes) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::ScratchDir folder;
    vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    vxtest::WriteFile(folder / "VXFarsend.ini", "");
    ASSERT_TRUE(vxtest::VxDevice::MakeUpdateFiles(folder.Path()));
    vxtest::VxDeviceOptions options;
    options.restartSeconds = 0.02;
    vxtest::VxDevice device(options);

    const TerminalRun run =
        RunOnTerminal(folder.Path(), {vxtest::BuiltProgram("VXFarsend"), "--batch", "127.0.0.1", "--ftp-port",
                                      std::to_string(device.FtpPort()), "--time-scale", "0.001"});
    ASSERT_EQ(run.exitCode, 0) << run.bytes;

    Screen screen;
    const std::set<std::size_t> countdownRows = screen.RowsOf(run.bytes, "Now Updating. Please Wait ");
    for (const char* second : {"Please Wait 100 sec.", "Please Wait 50 sec.", "Please Wait 1 sec."})
        EXPECT_NE(run.bytes.find(second), std::string::npos) << second;
    EXPECT_EQ(countdownRows.size(), 1u) << "the countdown took more than one line";

    // The box stays above; at the end the last status and the full bar are left standing, and the
    // shell's prompt comes on the line after them.
    const std::vector<std::string>& rows = screen.Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front().rfind("BOX 48 WARNING: Please remove all cable", 0), 0u) << rows.front();
    EXPECT_FALSE(rows[rows.size() - 2].empty());
    EXPECT_EQ(rows.back().rfind("[########################################] 100%  0:", 0), 0u) << rows.back();
    EXPECT_EQ(run.bytes.back(), '\n');
    for (const std::string& row : rows)
        EXPECT_EQ(row.rfind("STATUS ", 0), std::string::npos) << row;
}

} // namespace
