#pragma once

#include "platform/vcl/message_box.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVXFarsend;

namespace workertest {

// One press of Update on a real main window against a vxdevice, in a network namespace, with
// every wait on the clock scaled down, boxes answered by a recording responder and the process
// exit intercepted. The program folder is a scratch folder holding the parameter file, the
// settings file and the sample UPDATEFILES.
class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the device (faults, identity) and writes the program's files. Call once per test.
    void StartDevice(const vxtest::VxDeviceOptions& options = {});
    // The parameter file's text ("L" keeps the log) and settings file lines ("[SECTION]", "KEY=VALUE").
    void WriteProgramFiles(const std::string& parameters, const std::vector<std::string>& settings = {});
    // Keeps only the update files whose names are listed (all when empty); adds extra files.
    void KeepUpdateFiles(const std::vector<std::string>& names);
    void AddUpdateFile(const std::string& name, const std::string& bytes);

    // Creates the window, presses Update and waits for the run's end (or the process exit).
    void RunUpdate();

    // What the run left.
    std::vector<std::string> LogLines() const;
    bool LogHas(const std::string& line) const;
    // How many times the device received the command line `line`.
    int CommandCount(const std::string& line) const;
    std::vector<std::string> BoxTexts() const;
    std::vector<vcl::MessageBoxRequest> Boxes() const { return (*responder_)->Boxes(); }
    std::optional<unsigned> ExitCode() const;
    std::string Setting(const std::string& section, const std::string& key) const;
    // Names applied per category in the device's state file.
    std::vector<std::string> Applied(const std::string& category) const;

    vxtest::ScratchDir folder_;
    std::unique_ptr<vxtest::VxDevice> device_;
    std::unique_ptr<vcl::ScopedRecordingResponder> responder_;
    std::unique_ptr<TVXFarsend> form_;
    std::vector<std::string> statusTexts_;
    // Called on the main thread with every status text, while the worker waits.
    std::function<void(const std::string&)> onStatus_;
    bool closedByTimer_ = false;
    bool runEnded_ = false;

private:
    std::string previousDirectory_;
    std::optional<unsigned> exitCode_; // the code the program would have ended with
};

} // namespace workertest
