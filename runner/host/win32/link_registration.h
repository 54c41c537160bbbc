#pragma once
// Registers the program for the current user as the handler of the application's links: the
// "zelvomesh" scheme opens it with the link as its argument; for the service's web join-pass
// links (https) it is offered as a choice in the system's default apps, never made the
// browser in the user's place.

#include <windows.h>

#include <string>

namespace zelvomesh {

inline constexpr const wchar_t *kLinkSchemeKey = L"Software\\Classes\\zelvomesh";
inline constexpr const wchar_t *kJoinPassProgIdKey = L"Software\\Classes\\Zelvomesh.JoinPassLink";
inline constexpr const wchar_t *kCapabilitiesKey = L"Software\\Zelvomesh\\Capabilities";
inline constexpr const wchar_t *kRegisteredApplicationsKey = L"Software\\RegisteredApplications";

// Writes (or rewrites) every entry under HKEY_CURRENT_USER; false when one could not be written.
bool RegisterLinkHandlers(const std::wstring &programPath);

// The full path of the running program.
std::wstring CurrentProgramPath();

} // namespace zelvomesh
