// The hand-over through the running instance's named pipe. The pipe's name is known to every
// account of the machine, so its server is checked to be a process of this user in this logon
// session before the link (which may carry a join-pass code) is written, and a server that does
// not read cannot hold the second start: the write has a time-out.
#include "host/link_handoff.h"

#include "engine/deep_link_endpoint.h"

#include <memory>
#include <vector>

namespace zelvomesh {

namespace {

constexpr DWORD kWaitForPipeMs = 2000;
constexpr DWORD kWriteTimeoutMs = 2000;

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user of a process's token; empty when it cannot be read.
std::vector<unsigned char> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

} // namespace

bool IsProcessOfThisUserAndSession(DWORD processId)
{
    DWORD ownSession = 0;
    DWORD session = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) || !::ProcessIdToSessionId(processId, &session)
        || session != ownSession)
        return false;
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    const std::vector<unsigned char> theirs = tokenUser(process.get());
    const std::vector<unsigned char> ours = tokenUser(::GetCurrentProcess());
    if (theirs.empty() || ours.empty())
        return false;
    return ::EqualSid(reinterpret_cast<const TOKEN_USER *>(theirs.data())->User.Sid,
                      reinterpret_cast<const TOKEN_USER *>(ours.data())->User.Sid);
}

bool PipeServerIsOurs(HANDLE pipe)
{
    ULONG serverProcess = 0;
    return ::GetNamedPipeServerProcessId(pipe, &serverProcess) && IsProcessOfThisUserAndSession(serverProcess);
}

bool HandDeepLinkToRunningInstance(const std::string &link)
{
    return HandDeepLinkToRunningInstance(link, &PipeServerIsOurs);
}

bool HandDeepLinkToRunningInstance(const std::string &link, bool (*serverIsOurs)(HANDLE pipe))
{
    const std::string endpoint = engine::deepLinkEndpoint();
    if (link.size() > engine::kMaxDeepLinkBytes || link.find('\n') != std::string::npos)
        return false;
    // getenv gives the user name in the ANSI code page.
    std::wstring pipe(endpoint.size(), L'\0');
    pipe.resize(std::size_t(::MultiByteToWideChar(CP_ACP, 0, endpoint.data(), int(endpoint.size()), pipe.data(),
                                                  int(pipe.size()))));
    // The instance may be serving another start: wait for the pipe a moment.
    ::WaitNamedPipeW(pipe.c_str(), kWaitForPipeMs);
    // Identification only: the server may learn who writes, not act as this user.
    const Handle handle(::CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!handle || handle.get() == INVALID_HANDLE_VALUE)
        return false;
    if (!serverIsOurs || !serverIsOurs(handle.get()))
        return false;
    const Handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done)
        return false;
    const std::string message = link + "\n";
    OVERLAPPED overlapped{};
    overlapped.hEvent = done.get();
    DWORD written = 0;
    if (!::WriteFile(handle.get(), message.data(), DWORD(message.size()), nullptr, &overlapped)) {
        if (::GetLastError() != ERROR_IO_PENDING)
            return false;
        if (::WaitForSingleObject(done.get(), kWriteTimeoutMs) != WAIT_OBJECT_0) {
            ::CancelIo(handle.get());
            ::GetOverlappedResult(handle.get(), &overlapped, &written, TRUE);
            return false;
        }
    }
    return ::GetOverlappedResult(handle.get(), &overlapped, &written, FALSE) && written == message.size();
}

} // namespace zelvomesh
