/*
 * Implements the Windows-named FTP calls over objects kept in a handle table. Each call looks up
 * its handle by type and runs the FTP work through the connection's Run. Remember then copies the
 * reply and the data-connection flag into thread-local state and turns the result into TRUE or
 * FALSE; InternetGetLastResponseInfoA and DataConnectionNeverArrived read that state later. Calls
 * that talk to the server first clear the stored reply, so one that fails before any traffic
 * leaves an empty reply. The layer options are process-wide and guarded by a mutex.
 */
#include "platform/wininet/wininet.h"

#include "platform/wininet/connection_handles.h"
#include "platform/wininet/handle_table.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

using vx::wininet::FindHandleOf;
using vx::wininet::FtpConnection;
using vx::wininet::FtpReply;
using vx::wininet::FtpResult;
using vx::wininet::FtpSession;
using vx::wininet::InternetSession;

namespace {

// Each thread reads the reply to its own calls only.
thread_local FtpReply lastReply;
// Every Remember sets this, but only FtpPutFileA clears it up front, so it describes the thread's
// last upload attempt.
thread_local bool lastDataConnectionMissed = false;

// The result arrives by value, so moving its reply out leaves the caller's object untouched.
BOOL Remember(FtpResult result) {
    lastReply = std::move(result.lastReply);
    lastDataConnectionMissed = result.dataConnectionMissed;
    return result.ok ? TRUE : FALSE;
}

} // namespace

HINTERNET InternetOpenA(LPCSTR, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) {
    // Gives null for any access type other than preconfigured, a non-empty proxy or proxy bypass,
    // or nonzero flags; an empty proxy string counts as none.
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG || (proxy != nullptr && *proxy != '\0') ||
        (proxyBypass != nullptr && *proxyBypass != '\0') || flags != 0)
        return nullptr;
    return vx::wininet::AddHandle(std::make_shared<InternetSession>());
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD, DWORD_PTR) {
    lastReply = {};
    const std::shared_ptr<InternetSession> session = FindHandleOf<InternetSession>(internet);
    if (session == nullptr || serverName == nullptr || service != INTERNET_SERVICE_FTP)
        return nullptr;
    // The options are copied into the connection here, so a later SetLayerOptions leaves an
    // existing connection unchanged.
    const auto connection = std::make_shared<FtpConnection>(vx::wininet::GetLayerOptions());
    // When Adopt returns false, no login is tried and the call gives null.
    if (!session->Adopt(connection))
        return nullptr;
    const std::string host = serverName;
    // A null user becomes anonymous, a null password becomes empty, and port 0 becomes the
    // standard FTP port 21.
    const std::string user = userName != nullptr ? userName : "anonymous";
    const std::string secret = password != nullptr ? password : "";
    const INTERNET_PORT serverPort = port != 0 ? port : INTERNET_DEFAULT_FTP_PORT;
    const BOOL loggedIn =
        Remember(connection->Run([&](FtpSession& ftp) { return ftp.Login(host, serverPort, user, secret); }));
    if (!loggedIn)
        return nullptr;
    // The handle is registered only after a successful login, so no thread can find a connection
    // that is still logging in.
    const HINTERNET handle = vx::wininet::AddHandle(connection);
    // The internet handle may have been closed while the login ran.
    if (connection->Closed()) {
        // Taking the handle back removes it from the table, so the caller never gets a handle to a
        // closed connection.
        vx::wininet::TakeHandle(handle);
        return nullptr;
    }
    return handle;
}

BOOL FtpCommandA(HINTERNET connection, BOOL expectResponse, DWORD, LPCSTR command, DWORD_PTR,
                 HINTERNET* ftpCommand) {
    lastReply = {};
    // Set to null before any check, so the out value is defined on every return.
    if (ftpCommand != nullptr)
        *ftpCommand = nullptr;
    const std::shared_ptr<FtpConnection> ftp = FindHandleOf<FtpConnection>(connection);
    // A request with expectResponse TRUE is refused before any traffic.
    if (ftp == nullptr || command == nullptr || expectResponse)
        return FALSE;
    const std::string line = command;
    return Remember(ftp->Run([&](FtpSession& session) { return session.Command(line); }));
}

BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD bufferLength) {
    if (buffer == nullptr || bufferLength == nullptr || *bufferLength == 0)
        return FALSE;
    // Leaves room for the NUL: with a capacity of 5 and a 10-byte reply, 4 bytes are copied and
    // *bufferLength becomes 4.
    const std::size_t length = std::min<std::size_t>(lastReply.text.size(), *bufferLength - 1);
    std::memcpy(buffer, lastReply.text.data(), length);
    buffer[length] = '\0';
    *bufferLength = static_cast<DWORD>(length);
    if (error != nullptr)
        *error = static_cast<DWORD>(lastReply.code);
    return TRUE;
}

BOOL FtpPutFileA(HINTERNET connection, LPCSTR localFile, LPCSTR newRemoteFile, DWORD flags, DWORD_PTR) {
    lastReply = {};
    lastDataConnectionMissed = false;
    const std::shared_ptr<FtpConnection> ftp = FindHandleOf<FtpConnection>(connection);
    // Only binary transfers are taken; other flags fail before any traffic and leave the stored
    // reply empty.
    if (ftp == nullptr || localFile == nullptr || newRemoteFile == nullptr ||
        flags != FTP_TRANSFER_TYPE_BINARY)
        return FALSE;
    const std::string local = localFile;
    const std::string remote = newRemoteFile;
    return Remember(ftp->Run([&](FtpSession& session) { return session.PutFile(local, remote); }));
}

BOOL InternetCloseHandle(HINTERNET handle) {
    // Removing the handle from the table first makes a second close of the same handle return
    // FALSE. The shared pointer keeps the object alive while Close runs.
    const std::shared_ptr<vx::wininet::HandleObject> object = vx::wininet::TakeHandle(handle);
    if (object == nullptr)
        return FALSE;
    object->Close();
    return TRUE;
}

namespace vx::wininet {

namespace {
std::mutex optionsMutex;
LayerOptions options;
} // namespace

// Reads only the calling thread's flag, so the check must run on the thread that made the upload.
bool DataConnectionNeverArrived() {
    return lastDataConnectionMissed;
}

void SetLayerOptions(const LayerOptions& newOptions) {
    std::lock_guard lock(optionsMutex);
    options = newOptions;
}

// Returns a copy taken under the lock, so a caller never sees a half-written update.
LayerOptions GetLayerOptions() {
    std::lock_guard lock(optionsMutex);
    return options;
}

} // namespace vx::wininet
