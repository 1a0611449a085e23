#include "platform/wininet/wininet.h"

#include <mutex>

HINTERNET InternetOpenA(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD) { return nullptr; }

HINTERNET InternetConnectA(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR) {
    return nullptr;
}

BOOL FtpCommandA(HINTERNET, BOOL, DWORD, LPCSTR, DWORD_PTR, HINTERNET* ftpCommand) {
    if (ftpCommand != nullptr)
        *ftpCommand = nullptr;
    return FALSE;
}

BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD bufferLength) {
    if (buffer == nullptr || bufferLength == nullptr || *bufferLength == 0)
        return FALSE;
    buffer[0] = '\0';
    *bufferLength = 0;
    if (error != nullptr)
        *error = 0;
    return TRUE;
}

BOOL FtpPutFileA(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD_PTR) { return FALSE; }

BOOL InternetCloseHandle(HINTERNET) { return FALSE; }

namespace vx::wininet {

namespace {
std::mutex optionsMutex;
LayerOptions options;
} // namespace

void SetLayerOptions(const LayerOptions& newOptions) {
    std::lock_guard lock(optionsMutex);
    options = newOptions;
}

LayerOptions GetLayerOptions() {
    std::lock_guard lock(optionsMutex);
    return options;
}

} // namespace vx::wininet
