#pragma once
// Where a running instance listens for the links of later starts: a local socket in the user's
// runtime folder here, a named pipe of the user's logon session on Windows (named after the
// session and the user: pipe names are shared by every account of the machine). The runner's
// second instance writes the link there (one link, UTF-8, ended by a line feed); the application
// reads it.

#include <cstdlib>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace engine {

inline constexpr const char *kDeepLinkEndpointName = "ZelvomeshDeepLinks";
// Longer texts are not links of ours; a reader drops them.
inline constexpr std::size_t kMaxDeepLinkBytes = 4096;

// The endpoint; empty when no per-user place exists for it.
inline std::string deepLinkEndpoint()
{
    const auto env = [](const char *name) {
        const char *value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
#ifdef _WIN32
    const std::string user = env("USERNAME");
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    return std::string("\\\\.\\pipe\\") + kDeepLinkEndpointName + "-" + std::to_string(session)
        + (user.empty() ? std::string() : "-" + user);
#else
    std::string folder = env("XDG_RUNTIME_DIR");
    if (folder.empty()) {
        const std::string state = !env("XDG_STATE_HOME").empty() ? env("XDG_STATE_HOME")
                                  : !env("HOME").empty()         ? env("HOME") + "/.local/state"
                                                                 : std::string();
        if (state.empty())
            return {};
        folder = state + "/zelvomesh";
    }
    return folder + "/" + kDeepLinkEndpointName + ".sock";
#endif
}

} // namespace engine
