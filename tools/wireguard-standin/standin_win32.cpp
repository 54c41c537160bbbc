// Stand-in for the WireGuard tool on Windows: installs a tunnel as a real service whose program
// is standin-tunnel-service.exe beside this tool, starts it and waits until it runs; removes it
// again by stopping and deleting it and waiting until the system has let go of it.
#include "tunnel_name.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Both waits in this file poll every kPollMs for up to kWaitMs, which is 201 checks at 0, 20, …,
// 4000 ms, so each gives up after about four seconds.
constexpr DWORD kWaitMs = 4000;
constexpr DWORD kPollMs = 20;

// Maps each byte to one wide character, and narrow below keeps only the low byte of each wide
// character, so the two undo each other only for ASCII text.
std::wstring widen(const std::string &text) { return std::wstring(text.begin(), text.end()); }

std::string narrow(const std::wstring &text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(static_cast<char>(c));
    return out;
}

std::wstring folderOfThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps the text before the last backslash, so C:\tools\wireguard.exe gives C:\tools, the
    // folder where the service program is looked for.
    return folder.substr(0, folder.rfind(L'\\'));
}

// Returns true once the service reports wanted, and false if the status query fails or time runs
// out; while waiting for SERVICE_RUNNING, a STOPPED report ends the wait early, since a service
// that stopped while starting will not run by itself.
bool waitForState(SC_HANDLE service, DWORD wanted)
{
    for (DWORD waited = 0; waited <= kWaitMs; waited += kPollMs) {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service, &status))
            return false;
        if (status.dwCurrentState == wanted)
            return true;
        if (wanted == SERVICE_RUNNING && status.dwCurrentState == SERVICE_STOPPED)
            return false;
        Sleep(kPollMs);
    }
    return false;
}

// Stops and deletes the service; answers once the name is free again.
bool removeService(SC_HANDLE manager, const std::wstring &name)
{
    SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE);
    if (!service)
        return false;
    SERVICE_STATUS status{};
    // Waits only if the stop control was accepted; a service that is already stopped goes straight
    // to deletion, and the wait's result is ignored.
    if (ControlService(service, SERVICE_CONTROL_STOP, &status))
        waitForState(service, SERVICE_STOPPED);
    // DeleteService only marks the service, and the system drops it once every handle is closed,
    // so the handle is closed before the name is polled.
    const bool deleted = DeleteService(service);
    CloseServiceHandle(service);
    if (!deleted)
        return false;
    // Reopening the name until the open fails with ERROR_SERVICE_DOES_NOT_EXIST shows the entry is
    // gone, so install can create a service under the same name straight after.
    for (DWORD waited = 0; waited <= kWaitMs; waited += kPollMs) {
        SC_HANDLE gone = OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS);
        if (!gone && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            return true;
        if (gone)
            CloseServiceHandle(gone);
        Sleep(kPollMs);
    }
    return false;
}

int install(SC_HANDLE manager, const std::wstring &configPath)
{
    // For C:\cfg\office.conf the tunnel is office; a path without a .conf base gives an empty name
    // and is refused.
    const std::string tunnel = zelvo::standin::tunnelNameOf(narrow(configPath));
    if (tunnel.empty() || GetFileAttributesW(configPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "wireguard: cannot read the configuration\n");
        return 1;
    }
    const std::wstring name = widen(zelvo::standin::kServicePrefix + tunnel);
    // Clears any earlier service of this name; a failure here, such as when none exists, is
    // ignored.
    removeService(manager, name);

    // Both paths are quoted so spaces survive, and the configuration path becomes the service
    // program's first argument.
    const std::wstring program = L"\"" + folderOfThisProgram() + L"\\standin-tunnel-service.exe\" \"" + configPath + L"\"";
    const std::wstring display = L"Stand-in WireGuard tunnel: " + widen(tunnel);
    SC_HANDLE service = CreateServiceW(manager, name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                       program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!service) {
        std::fprintf(stderr, "wireguard: cannot create the service (%lu)\n", GetLastError());
        return 1;
    }
    // StartServiceW returns once the process is launched, so the poll waits until the service
    // reports running or stops.
    const bool running = StartServiceW(service, 0, nullptr) && waitForState(service, SERVICE_RUNNING);
    CloseServiceHandle(service);
    if (!running) {
        std::fprintf(stderr, "wireguard: the tunnel service did not start\n");
        return 1;
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wireguard /installtunnelservice <file.conf> | /uninstalltunnelservice <name>\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command != L"/installtunnelservice" && command != L"/uninstalltunnelservice") {
        std::fprintf(stderr, "wireguard: unknown switch\n");
        return 2;
    }
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) {
        std::fprintf(stderr, "wireguard: cannot open the service manager (%lu)\n", GetLastError());
        return 1;
    }
    int exitCode = 0;
    if (command == L"/installtunnelservice")
        exitCode = install(manager, argv[2]);
    else if (!removeService(manager, widen(zelvo::standin::kServicePrefix) + argv[2]))
        exitCode = 1;
    CloseServiceHandle(manager);
    return exitCode;
}
