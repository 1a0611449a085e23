#pragma once

#include "platform/firewall/firewall.h"
#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/message_box.h"
#include "platform/win32/clock.h"
#include "platform/win32/process_exit.h"
#include "tests/support/scratch_dir.h"
#include "updater/shell/vx_farsend.h"

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace shelltest {

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A firewall profile whose state a test sets and reads; a failing call explains itself with
// `problem`.
struct FakeProfile : firewall::INetFwProfile {
    bool enabled = false;
    bool read_fails = false;
    bool write_fails = false;
    std::string problem;
    bool get_FirewallEnabled(bool& value) override {
        value = enabled;
        return Succeeds(!read_fails);
    }
    bool put_FirewallEnabled(bool value) override {
        if (!Succeeds(!write_fails))
            return false;
        enabled = value;
        return true;
    }
    std::string LastProblem() const override { return failed ? problem : std::string(); }

private:
    bool Succeeds(bool ok) {
        failed = !ok;
        return ok;
    }
    bool failed = false;
};

struct FakeFirewall : firewall::INetFwMgr {
    std::shared_ptr<FakeProfile> profile = std::make_shared<FakeProfile>();
    std::string lastAddress;
    bool Present() override { return false; }
    firewall::Profile CurrentProfile(const std::string& deviceAddress) override {
        lastAddress = deviceAddress;
        return profile;
    }
};

// The program's folder as a scratch folder that is the current folder, boxes recorded, waits
// zero, the process exit intercepted and a fake firewall.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() : cwd_(dir_.Path()) {
        App();
        win32::SetTimeScale(0);
        vcl::Application.Title = "VXFarsend";
        vcl::Application.Initialize("VXFarsend");
        win32::SetExitHandler([this](unsigned code) { exitCode_ = code; });
        firewall::SetManager(fakeFirewall_);
    }
    ~ShellTest() override {
        win32::SetExitHandler(nullptr);
        firewall::SetManager(nullptr);
        win32::SetTimeScale(1);
    }

    void WriteSettings(const std::string& content) { vxtest::WriteFile(dir_ / "VXFarsend.ini", content); }
    void WriteParameters(const std::string& content) { vxtest::WriteFile(dir_ / "VXFarsend.prm", content); }

    // Builds the main window; nothing when it ended the process, with the exit code kept.
    std::unique_ptr<TVXFarsend> MakeWindow() {
        auto form = std::make_unique<TVXFarsend>();
        if (exitCode_)
            return nullptr;
        return form;
    }

    vxtest::ScratchDir dir_;
    std::shared_ptr<FakeFirewall> fakeFirewall_ = std::make_shared<FakeFirewall>();
    vcl::ScopedRecordingResponder boxes_;
    std::optional<unsigned> exitCode_;

private:
    vxtest::ChangeCurrentDir cwd_;
};

} // namespace shelltest
