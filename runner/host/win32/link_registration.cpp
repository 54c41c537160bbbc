/*
 * Writes the per-user registry entries that make the program open "zelvomesh" links and be offered
 * for https join-pass links, and finds the running program's path to put in them.
 */
#include "host/win32/link_registration.h"

namespace zelvomesh {

namespace {

bool setText(const std::wstring &key, const wchar_t *name, const std::wstring &value)
{
    // The REG_SZ size counts the terminating null, in bytes: L"abc" gives (3 + 1) * 2 = 8. A null
    // name writes the key's default value.
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                             DWORD((value.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
}

} // namespace

bool RegisterLinkHandlers(const std::wstring &programPath)
{
    // The path is wrapped in quotes below, so a quote inside it would break the command line.
    if (programPath.empty() || programPath.find(L'"') != std::wstring::npos)
        return false;
    const std::wstring quoted = L"\"" + programPath + L"\"";
    const std::wstring openCommand = quoted + L" \"%1\"";
    const std::wstring scheme = kLinkSchemeKey;
    const std::wstring progId = kJoinPassProgIdKey;
    // With &= every entry is still attempted after a failure, and the result is false if any
    // failed.
    bool ok = true;
    ok &= setText(scheme, nullptr, L"URL:zelvomesh");
    ok &= setText(scheme, L"URL Protocol", L"");
    ok &= setText(scheme + L"\\DefaultIcon", nullptr, quoted + L",0");
    ok &= setText(scheme + L"\\shell\\open\\command", nullptr, openCommand);

    ok &= setText(progId, nullptr, L"Zelvomesh join pass");
    ok &= setText(progId + L"\\DefaultIcon", nullptr, quoted + L",0");
    ok &= setText(progId + L"\\shell\\open\\command", nullptr, openCommand);
    const std::wstring capabilities = kCapabilitiesKey;
    ok &= setText(capabilities, L"ApplicationName", L"zelvomesh");
    ok &= setText(capabilities, L"ApplicationDescription", L"Private mesh networks");
    ok &= setText(capabilities + L"\\URLAssociations", L"zelvomesh", L"zelvomesh");
    ok &= setText(capabilities + L"\\URLAssociations", L"https", L"Zelvomesh.JoinPassLink");
    ok &= setText(kRegisteredApplicationsKey, L"zelvomesh", capabilities);
    return ok;
}

std::wstring CurrentProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A length equal to the size means the path was cut short, so the buffer doubles (260,
        // then 520, and so on) until the path fits below the size.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace zelvomesh
