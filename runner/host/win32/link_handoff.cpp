// The hand-over through the running instance's named pipe.
#include "host/link_handoff.h"

#include "engine/deep_link_endpoint.h"

#include <windows.h>

namespace zelvomesh {

bool HandDeepLinkToRunningInstance(const std::string &link)
{
    const std::string endpoint = engine::deepLinkEndpoint();
    if (link.size() > engine::kMaxDeepLinkBytes || link.find('\n') != std::string::npos)
        return false;
    // getenv gives the user name in the ANSI code page.
    std::wstring pipe(endpoint.size(), L'\0');
    pipe.resize(std::size_t(::MultiByteToWideChar(CP_ACP, 0, endpoint.data(), int(endpoint.size()), pipe.data(),
                                                  int(pipe.size()))));
    // The instance may be serving another start: wait for the pipe a moment.
    ::WaitNamedPipeW(pipe.c_str(), 2000);
    HANDLE handle = ::CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const std::string message = link + "\n";
    DWORD written = 0;
    const bool sent = ::WriteFile(handle, message.data(), DWORD(message.size()), &written, nullptr)
        && written == message.size();
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    return sent;
}

} // namespace zelvomesh
