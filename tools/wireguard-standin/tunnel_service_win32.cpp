// The program of a stand-in tunnel service: runs until it is told to stop. Its configuration file
// must be readable when it starts, as a real tunnel needs its configuration.
#include <windows.h>
#include <shellapi.h>

namespace {

// serviceMain sets g_status and report uses it; g_stop is the manual-reset event that onControl
// signals to end serviceMain's wait.
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void report(DWORD state, DWORD exitCode = NO_ERROR)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // Stop and shutdown are accepted only while running, so no stop can arrive before g_stop
    // exists.
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwWaitHint = state == SERVICE_START_PENDING ? 2000 : 0;
    SetServiceStatus(g_status, &status);
}

// Only reports STOP_PENDING and signals; serviceMain reports STOPPED after its wait returns.
DWORD WINAPI onControl(DWORD control, DWORD, void *, void *)
{
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        report(SERVICE_STOP_PENDING);
        SetEvent(g_stop);
    }
    return NO_ERROR;
}

bool configurationReadable()
{
    int count = 0;
    // Uses the process command line, not serviceMain's start parameters; args[1] is the
    // configuration path the installer quoted.
    wchar_t **args = CommandLineToArgvW(GetCommandLineW(), &count);
    bool readable = false;
    if (args && count >= 2) {
        const HANDLE file = CreateFileW(args[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        readable = file != INVALID_HANDLE_VALUE;
        if (readable)
            CloseHandle(file);
    }
    LocalFree(args);
    return readable;
}

void WINAPI serviceMain(DWORD, wchar_t **argv)
{
    g_status = RegisterServiceCtrlHandlerExW(argv[0], onControl, nullptr);
    if (!g_status)
        return;
    report(SERVICE_START_PENDING);
    if (!configurationReadable()) {
        // A STOPPED report with an error ends the installer's wait for RUNNING early with failure.
        report(SERVICE_STOPPED, ERROR_FILE_NOT_FOUND);
        return;
    }
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    report(SERVICE_RUNNING);
    WaitForSingleObject(g_stop, INFINITE);
    CloseHandle(g_stop);
    report(SERVICE_STOPPED);
}

} // namespace

int wmain()
{
    // An own-process service's dispatcher ignores the table name, so an empty writable name is
    // enough; serviceMain gets the real name in argv[0].
    wchar_t name[] = L"";
    SERVICE_TABLE_ENTRYW table[] = {{name, serviceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
