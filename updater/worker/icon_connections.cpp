// ICON's three connection changes: before its list, before its 181st file, after its list.
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/update_run.h"

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

constexpr auto kAfterArp = 500ms;
constexpr auto kBeforeCommandMode = 1000ms;
constexpr auto kAfterList = 1000ms;

} // namespace

// A new connection failed: the run ends.
void UpdateRun::FailConnectionForIcon() {
    run_.Log("no connection during ICON: " + run_.failure);
    window_.ShowRunFailed();
    window_.EnableExit();
    CloseBothHandles(run_);
    run_.Box("FTP Connect error. Please reactive \"VX-T4\", and executie this Update program again.", "Error",
             kBoxError);
    EndRun();
}

// A new connection for ICON: a refused one ends the run, a missing internet handle the process.
void UpdateRun::ConnectForIcon(const char* noInternetBox, bool logNoInternet) {
    switch (ConnectWithWatchdog(run_)) {
    case ConnectResult::Refused:
        FailConnectionForIcon();
    case ConnectResult::NoInternet:
        if (logNoInternet)
            LogConnectFailure(run_);
        run_.Box(noInternetBox, "FTPERROR", kBoxError);
        run_.Terminate(1);
    case ConnectResult::Connected:
        break;
    }
}

void UpdateRun::OpenCommandModeForIcon() {
    if (!run_.commandModeOpen)
        window_.Show(RunStatus::ConnectedReconnect);
    OpenCommandMode(run_, kBeforeCommandMode, [this](const std::string& text) {
        ReportRefusal(run_, text);
        run_.Terminate(1);
        return RefusalAction::Fail;
    });
}

void UpdateRun::ReconnectBeforeIcon() {
    if (!CloseConnection(run_)) {
        categoryResult_[Index(Category::ICON)] = false;
        run_.Box("Impossible to IconData update ! \nPlease try again.", "FTPERROR", kBoxError);
        run_.Terminate(1);
    }
    ClearArpCache(run_);
    run_.Sleep(kAfterArp);
    run_.commandModeOpen = false;
    ConnectForIcon("Impossible to update !", false);
    run_.Log("/////Update command opening/////");
    OpenCommandModeForIcon();
}

bool UpdateRun::ReconnectAtIcon180() {
    ClearArpCache(run_);
    if (!CloseConnection(run_)) {
        run_.failure = "the connection before ICON file 181 could not be closed";
        return false;
    }
    run_.Sleep(kAfterArp);
    run_.commandModeOpen = false;
    ConnectForIcon("Impossible to update !", false);
    window_.Show(RunStatus::SearchingServer);
    run_.Log("/////Update command opening/////");
    OpenCommandModeForIcon();
    GoToRoot(run_);
    window_.Show(RunStatus::Transmitting);
    return EnterUploadFolder(InfoOf(Category::ICON));
}

// The new connection is unlocked like every other: a device keeps its command mode per
// connection, and a locked one would refuse the next category's words and the closing "r_inf".
bool UpdateRun::ReconnectAfterIcon() {
    if (!CloseConnection(run_)) {
        run_.failure = "the connection after the ICON list could not be closed";
        return false;
    }
    run_.Sleep(kAfterList);
    run_.commandModeOpen = false;
    ConnectForIcon("FTP Reconnect Failure. Impossible to update !", true);
    window_.Show(RunStatus::SearchingServer);
    run_.Log("/////Update command opening/////");
    OpenCommandModeForIcon();
    return true;
}

} // namespace vxfarsend
