#pragma once
// Helpers of the tests that run under Wine.

#include <windows.h>

#include "platform/platform.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelvo::wintest {

inline std::string programFolder()
{
    char path[MAX_PATH] = {};
    std::string folder(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return folder.substr(0, folder.rfind('\\'));
}

// A fresh folder in the system's temporary folder, named after the test.
inline std::string freshFolder(const std::string &name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "zelvo-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

inline void removeFolder(const std::string &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The system platform with netsh commands recorded instead of run after the first `runFirst`:
// netsh is a stub under Wine that takes a third of a second a run, and its command lines are
// checked with the recording fakes.
class NetshRecorder final : public zelvo::platform::Processes {
public:
    explicit NetshRecorder(int runFirst = 0)
        : real_(zelvo::platform::systemPlatform()), runFirst_(runFirst),
          view_{real_.environment, real_.files, *this, real_.services, real_.elevation, real_.systemText, real_.clock}
    {
    }
    zelvo::platform::Platform &platform() { return view_; }
    std::vector<std::string> recorded;

    zelvo::platform::ChildRun runHidden(const std::string &commandLine, std::uint32_t timeoutMs) override
    {
        const std::string netsh = "\"" + real_.environment.systemFolder() + "\\netsh.exe\" ";
        if (commandLine.starts_with(netsh) && runFirst_-- <= 0) {
            recorded.push_back(commandLine);
            return {true, 0, 0};
        }
        return real_.processes.runHidden(commandLine, timeoutMs);
    }

private:
    zelvo::platform::Platform &real_;
    int runFirst_;
    zelvo::platform::Platform view_;
};

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The service's current state, or 0 with the error of OpenService in `error`.
inline DWORD serviceState(const std::wstring &name, DWORD *error = nullptr)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS) : nullptr;
    if (error)
        *error = service ? 0 : GetLastError();
    SERVICE_STATUS status{};
    const DWORD state = service && QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return state;
}

// Stops and deletes a service left by an earlier run; waits until its name is free.
inline void removeServiceIfPresent(const std::wstring &name)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return;
    if (SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)) {
        SERVICE_STATUS status{};
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
        CloseServiceHandle(service);
    }
    for (int i = 0; i < 200; ++i) {
        DWORD error = 0;
        serviceState(name, &error);
        if (error == ERROR_SERVICE_DOES_NOT_EXIST)
            break;
        Sleep(20);
    }
    CloseServiceHandle(manager);
}

} // namespace zelvo::wintest
