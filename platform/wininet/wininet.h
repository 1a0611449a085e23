#pragma once

// The internet client operations the update worker uses for its FTP traffic with the device, under their
// Windows names and with Windows-like signatures, on POSIX sockets.
//
// Handles are opaque numbers, never addresses: a handle that was closed is simply unknown from then on, so a
// thread that still holds it gets FALSE instead of touching freed memory. Every call may be made from any
// thread. A call blocked on the network ends (FALSE or null) when its handle, or the internet handle its
// connection came from, is closed from another thread, and at the latest after the socket time-out of the
// layer, so an abandoned thread always ends by itself.

#include <chrono>
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using INTERNET_PORT = std::uint16_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPDWORD = DWORD*;
using HINTERNET = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_SERVICE_FTP = 1;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
inline constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
inline constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;

// An internet handle, or null on failure. Only the preconfigured access type without proxy is offered.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);

// Opens the control connection and logs in (USER, then PASS when the server asks for it). A connection
// handle once the login succeeded, null otherwise. Only INTERNET_SERVICE_FTP is offered.
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// Sends one command line on the control connection and reads the server's whole reply (the first complete
// reply, whatever its code). Only expectResponse = FALSE is offered; *ftpCommand, when given, is set to null.
// FALSE when the line holds CR or LF, or nothing came back.
BOOL FtpCommandA(HINTERNET connection, BOOL expectResponse, DWORD flags, LPCSTR command, DWORD_PTR context,
                 HINTERNET* ftpCommand);

// The last reply that the server sent to a call of the calling thread: all its lines, joined by CR LF,
// without the CR LF that ends the last line. Empty when that call got no reply. A reply longer than the
// buffer is cut to *bufferLength - 1 bytes. On return *bufferLength holds the length written, without the
// NUL, and *error the reply's three-digit code (0 when it has none). FALSE only for a missing buffer or a
// capacity of 0.
BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD bufferLength);

// Uploads a local file (TYPE I, then STOR under the remote name in the remote current directory). TRUE only
// when every byte was sent and the server confirmed the stored file. Only FTP_TRANSFER_TYPE_BINARY is
// offered. The data connection is active (PORT, or EPRT over IPv6) unless the layer is set to passive.
BOOL FtpPutFileA(HINTERNET connection, LPCSTR localFile, LPCSTR newRemoteFile, DWORD flags,
                 DWORD_PTR context);

// Closes an internet or connection handle; closing a connection ends the login (QUIT), closing an internet
// handle also closes the connections opened through it. TRUE when the handle was open.
BOOL InternetCloseHandle(HINTERNET handle);

namespace vx::wininet {

// Settings of the layer, for the whole process. A connection takes them when InternetConnectA starts.
struct LayerOptions {
    // Data connections by EPSV (PASV when the server refuses EPSV) instead of PORT.
    bool passive = false;
    // The longest wait for any one socket operation: connecting, a reply line, accepting or sending data.
    // Longer than the worker's longest watchdog (60 s), so that the watchdog decides and an abandoned
    // side thread still ends by itself.
    std::chrono::milliseconds socketTimeout{90'000};
};

void SetLayerOptions(const LayerOptions& options);
LayerOptions GetLayerOptions();

// Whether the calling thread's last FtpPutFileA failed because the server never connected back for
// the data (active mode): what a host firewall that drops new inbound connections causes.
bool DataConnectionNeverArrived();

} // namespace vx::wininet
