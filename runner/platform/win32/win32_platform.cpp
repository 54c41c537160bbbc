// The runner's platform with the Windows API. Paths and command lines are 8-bit texts in the
// system's ANSI code page, as the ANSI forms of the calls take them.
#include "platform/platform.h"
#include "owner_only_security.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zelvo::platform {

namespace {

// Works in two passes: the first asks for the UTF-16 length, the second fills the string. A failed
// conversion gives an empty string.
std::wstring fromUtf8(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Converts exactly the given number of units, which need not end in a terminator. Zero or a
// negative count gives empty.
std::string toUtf8(const wchar_t *wide, int units)
{
    if (units <= 0)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, units, text.data(), length, nullptr, nullptr);
    return text;
}

// Text mode: every line feed is stored as carriage return and line feed.
std::string textMode(std::string_view text)
{
    // For example, "a\nb" becomes "a\r\nb", and text that already holds \r\n becomes \r\r\n. The
    // reserve allows for one line feed per 16 bytes.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// Writes in chunks of at most 1 MiB so each size fits a DWORD. A zero-byte write counts as
// failure, so the loop cannot spin forever.
bool writeAll(HANDLE file, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// wchar_t is 16 bits on Windows, so a char16_t string can be handed to the W calls as is.
const wchar_t *wide(const std::u16string &text) { return reinterpret_cast<const wchar_t *>(text.c_str()); }

class Win32Platform final : Environment, Files, Processes, ServiceManager, Elevation, SystemText, Clock {
public:
    // The path layout is taken once. view_ is built from *this for every interface, and the only
    // instance is the static one in systemPlatform.
    Win32Platform() : layout_(windowsPathLayout()), view_{*this, *this, *this, *this, *this, *this, *this} {}
    Platform &platform() { return view_; }

private:
    // Environment
    std::optional<std::string> variable(const std::string &name) override
    {
        // The error is cleared first so a zero size can be told apart: "not found" gives nullopt,
        // while any other zero gives an empty string for a set but empty variable.
        SetLastError(ERROR_SUCCESS);
        const DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
        if (size == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
        // The first call's size includes the terminator. A length that isn't below it means the
        // variable grew between the calls, which is reported as nullopt.
        std::string value(size, '\0');
        const DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), size);
        if (length == 0 || length >= size)
            return std::nullopt;
        value.resize(length);
        return value;
    }
    std::string programPath() override
    {
        char buffer[MAX_PATH] = {};
        // A path longer than MAX_PATH is cut to what fits. The returned length leaves out the
        // terminator.
        const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
        return std::string(buffer, length);
    }
    std::string systemFolder() override
    {
        char buffer[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
        // A zero result, or one too long for the buffer, falls back to the usual system folder
        // path.
        return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string("C:\\Windows\\System32");
    }
    const PathLayout &layout() override { return layout_; }

    // Files
    FolderResult createFolder(const std::string &path, Access access) override
    {
        // The access list is built only when asked for: the debug log makes its shared folder
        // on every line.
        std::optional<win32::OwnerOnlySecurity> security;
        SECURITY_ATTRIBUTES *attributes = nullptr;
        if (access == Access::OwnerOnly) {
            // If the owner-only security can't be built, the call fails before any folder is made.
            security.emplace(true);
            if (!security->valid())
                return FolderResult::Failed;
            attributes = security->attributes();
        }
        // With no attributes the folder takes the default, inherited access list.
        if (CreateDirectoryA(path.c_str(), attributes))
            return FolderResult::Created;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return FolderResult::Failed;
        if (access == Access::OwnerOnly) {
            // A folder made earlier (or by someone else) keeps its inherited list: replace it, and
            // refuse a link or a folder whose list cannot be set.
            const HANDLE folder = CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all.
            // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the
            // attribute test below can see it.
            if (folder == INVALID_HANDLE_VALUE)
                return FolderResult::Failed;
            BY_HANDLE_FILE_INFORMATION info{};
            // The list is rewritten only once the handle is shown to be a real folder and not a
            // reparse point. The handle is closed whatever the result.
            const bool ok = GetFileInformationByHandle(folder, &info) &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                            win32::restrictToOwner(folder, true);
            CloseHandle(folder);
            if (!ok)
                return FolderResult::Failed;
        }
        // A Shared folder that already exists is accepted without checks.
        return FolderResult::AlreadyExists;
    }
    // Any path whose attributes can be read counts as existing. One that can't be queried counts
    // as absent.
    bool exists(const std::string &path) override { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    bool writeText(const std::string &path, std::string_view text, Access access) override
    {
        const bool ownerOnly = access == Access::OwnerOnly;
        std::optional<win32::OwnerOnlySecurity> security;
        if (ownerOnly && !security.emplace(false).valid())
            return false;
        // Share mode 0 keeps other openers out while writing. CREATE_ALWAYS creates or truncates
        // the file, and WRITE_DAC is requested only for owner-only files.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | (ownerOnly ? WRITE_DAC : 0), 0,
                                        ownerOnly ? security->attributes() : nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // On success, CreateFileA sets ERROR_ALREADY_EXISTS when it replaced an existing file. No
        // other API call may come between it and the check below.
        if (file == INVALID_HANDLE_VALUE)
            return false;
        // An existing file keeps its old access list on CREATE_ALWAYS: replace it before writing.
        bool ok = !ownerOnly || GetLastError() != ERROR_ALREADY_EXISTS || win32::restrictToOwner(file, false);
        // Line feeds are written as CRLF.
        ok = ok && writeAll(file, textMode(text));
        // The handle is closed even after a failed write, and a failed close also fails the call.
        return CloseHandle(file) && ok;
    }
    bool appendText(const std::string &path, std::string_view text) override
    {
        // With FILE_APPEND_DATA alone, every write lands at the end. OPEN_ALWAYS creates a missing
        // file, and other readers and writers may share it.
        const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool ok = writeAll(file, textMode(text));
        return CloseHandle(file) && ok;
    }
    bool remove(const std::string &path) override { return DeleteFileA(path.c_str()); }

    // Processes
    ChildRun runHidden(const std::string &commandLine, std::uint32_t timeoutMs) override
    {
        ChildRun run;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // The startup info hides any window, and CREATE_NO_WINDOW keeps a console program from
        // getting a console.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process{};
        // CreateProcess takes a writable command line, so a NUL-terminated copy is passed.
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        // With no application name, the program is taken from the first token of the line. FALSE
        // means no handles are inherited.
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &process)) {
            run.error = GetLastError();
            return run;
        }
        run.started = true;
        // The exit code, not the wait result, shows whether the child ended: a child still running
        // reports STILL_ACTIVE, the same value as kStillActive.
        WaitForSingleObject(process.hProcess, timeoutMs);
        DWORD exitCode = kStillActive;
        GetExitCodeProcess(process.hProcess, &exitCode);
        run.exitCode = exitCode;
        // Closing the handles leaves a running child running.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return run;
    }

    // ServiceManager
    ServiceHandle openManager(ManagerAccess access) override
    {
        // Enumerate asks only for SC_MANAGER_ENUMERATE_SERVICE, and Connect only for
        // SC_MANAGER_CONNECT.
        const DWORD rights = access == ManagerAccess::Enumerate ? SC_MANAGER_ENUMERATE_SERVICE : SC_MANAGER_CONNECT;
        const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, rights);
        // The SC_HANDLE is stored as the handle's number, and handle() and close turn it back.
        return manager ? ServiceHandle(this, reinterpret_cast<std::uintptr_t>(manager)) : ServiceHandle();
    }
    ServiceHandle openService(const ServiceHandle &manager, const std::u16string &name, ServiceAccess access) override
    {
        if (!manager)
            return {};
        const DWORD rights = access == ServiceAccess::QueryStatusAndStart ? (SERVICE_QUERY_STATUS | SERVICE_START)
                                                                          : SERVICE_QUERY_STATUS;
        const SC_HANDLE service = OpenServiceW(handle(manager), wide(name), rights);
        return service ? ServiceHandle(this, reinterpret_cast<std::uintptr_t>(service)) : ServiceHandle();
    }
    std::optional<ServiceState> queryState(const ServiceHandle &service) override
    {
        SERVICE_STATUS status{};
        if (!service || !QueryServiceStatus(handle(service), &status))
            return std::nullopt;
        // The Windows state numbers are the ServiceState values, so the cast keeps them as they
        // are.
        return static_cast<ServiceState>(status.dwCurrentState);
    }
    std::uint32_t start(const ServiceHandle &service) override
    {
        if (!service)
            return ERROR_INVALID_HANDLE;
        // The Windows error, such as kErrorServiceAlreadyRunning, is returned unchanged.
        return StartServiceW(handle(service), 0, nullptr) ? 0 : GetLastError();
    }
    std::optional<std::vector<ServiceStatusEntry>> enumerate(const ServiceHandle &manager) override
    {
        if (!manager)
            return std::nullopt;
        DWORD needed = 0;
        DWORD count = 0;
        // The first call has no buffer and only learns the size in needed. Its failure for lack of
        // room is expected.
        EnumServicesStatusExW(handle(manager), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0,
                              &needed, &count, nullptr, nullptr);
        // A needed of 0 means there is nothing to list, which gives an empty list rather than
        // nullopt.
        if (needed == 0)
            return std::vector<ServiceStatusEntry>();
        std::vector<BYTE> buffer(needed, 0);
        // needed can grow between the two calls, in which case this call fails and the result is
        // nullopt.
        if (!EnumServicesStatusExW(handle(manager), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                                   buffer.data(), needed, &needed, &count, nullptr, nullptr))
            return std::nullopt;
        // The buffer starts with count fixed-size entries whose name pointers point further into
        // the same buffer, so the names are copied while the buffer lives.
        const auto *entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW *>(buffer.data());
        std::vector<ServiceStatusEntry> result;
        result.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            const wchar_t *name = entries[i].lpServiceName;
            result.push_back({std::u16string(reinterpret_cast<const char16_t *>(name)),
                              static_cast<ServiceState>(entries[i].ServiceStatusProcess.dwCurrentState)});
        }
        return result;
    }
    // Reached through ServiceHandle::reset when a handle is reset or destroyed.
    void close(std::uintptr_t value) override { CloseServiceHandle(reinterpret_cast<SC_HANDLE>(value)); }
    static SC_HANDLE handle(const ServiceHandle &h) { return reinterpret_cast<SC_HANDLE>(h.value()); }

    // Elevation
    bool isAdministrator() override
    {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        // Builds the built-in Administrators group SID to test the token against.
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                      &administrators))
            return false;
        BOOL member = FALSE;
        // nullptr checks the calling thread's effective token, so an administrator running without
        // elevation tests false.
        const BOOL ok = CheckTokenMembership(nullptr, administrators, &member);
        FreeSid(administrators);
        return ok && member;
    }
    void showMessage(MessageIcon icon, const std::string &caption, const std::string &text) override
    {
        // Any icon other than Information or Warning shows the error icon.
        const UINT kind = icon == MessageIcon::Information ? MB_ICONINFORMATION
                          : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                                           : MB_ICONERROR;
        // The UTF-8 texts go through the W call, so characters outside ASCII display as intended.
        MessageBoxW(nullptr, fromUtf8(text).c_str(), fromUtf8(caption).c_str(), MB_OK | kind);
    }
    ElevatedRun runElevated(const std::string &program, const std::string &parameters, std::uint32_t waitMs) override
    {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = nullptr;
        // The runas verb asks for elevation. If the prompt is declined, ShellExecuteExA fails and
        // its error is returned.
        info.lpVerb = "runas";
        info.lpFile = program.c_str();
        info.lpParameters = parameters.c_str();
        info.lpDirectory = nullptr;
        info.nShow = SW_HIDE;
        if (!ShellExecuteExA(&info))
            return {false, GetLastError()};
        // hProcess can be null when no new process was started. The wait ends after waitMs even if
        // the program still runs, and success is reported either way.
        if (info.hProcess) {
            WaitForSingleObject(info.hProcess, waitMs);
            CloseHandle(info.hProcess);
        }
        return {true, 0};
    }

    // SystemText
    std::string errorMessage(std::uint32_t code) override
    {
        wchar_t *buffer = nullptr;
        // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, so the pointer's
        // address is passed and LocalFree releases it. Inserts are ignored because no arguments
        // are supplied.
        const DWORD units = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                               FORMAT_MESSAGE_IGNORE_INSERTS,
                                           nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                           reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        // The text keeps the line end the system message carries.
        std::string text = buffer && units > 0 ? toUtf8(buffer, static_cast<int>(units)) : std::string();
        if (buffer)
            LocalFree(buffer);
        return text;
    }
    void debugOutput(const std::string &text) override { OutputDebugStringA(text.c_str()); }

    // Clock
    std::tm localNow() override
    {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        std::tm tm{};
        // SYSTEMTIME counts years in full and months from 1, while tm counts years from 1900 and
        // months from 0. For example, wMonth 3 gives tm_mon 2.
        tm.tm_year = local.wYear - 1900;
        tm.tm_mon = local.wMonth - 1;
        tm.tm_mday = local.wDay;
        tm.tm_hour = local.wHour;
        tm.tm_min = local.wMinute;
        tm.tm_sec = local.wSecond;
        tm.tm_wday = local.wDayOfWeek;
        // -1 leaves daylight saving time open, for mktime to work out.
        tm.tm_isdst = -1;
        return tm;
    }
    // GetTickCount wraps to 0 after about 49.7 days, as the POSIX tickCountMs does.
    std::uint32_t tickCountMs() override { return GetTickCount(); }
    void sleepMs(std::uint32_t ms) override { Sleep(ms); }

    PathLayout layout_;
    Platform view_;
};

} // namespace

Platform &systemPlatform()
{
    // Built once on first use. The local static makes that first construction thread-safe.
    static Win32Platform instance;
    return instance.platform();
}

} // namespace zelvo::platform
