// The runner's whole start over the fake engine, on a desktop with Wine's null display driver
// (Wine here has no display): exit code 0 after the window was shown and closed, 77 when no
// window can be created at all. The fake engine logs each step.
#include "fake_engine.h"
#include "host/win32/runner_main.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The desktop's driver is chosen when its first window appears; the registry value is set only
// for that moment, so the rest of the prefix keeps running without a display.
bool useNullDriverDesktop()
{
    const wchar_t *const key = L"Software\\Wine\\Drivers";
    wchar_t previous[64] = {};
    DWORD size = sizeof(previous);
    const bool hadValue =
        ::RegGetValueW(HKEY_CURRENT_USER, key, L"Graphics", RRF_RT_REG_SZ, nullptr, previous, &size) == ERROR_SUCCESS;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Graphics", REG_SZ, L"null", sizeof(L"null"));
    bool usable = false;
    const std::wstring name = L"zelvomesh-test-" + std::to_wstring(::GetCurrentProcessId());
    if (HDESK desktop = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        desktop && ::SetThreadDesktop(desktop)) {
        HWND probe = ::CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
        usable = probe != nullptr;
        if (probe)
            ::DestroyWindow(probe);
    }
    if (hadValue)
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Graphics", REG_SZ, previous,
                          static_cast<DWORD>((std::wcslen(previous) + 1) * sizeof(wchar_t)));
    else
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Graphics");
    return usable;
}

} // namespace

int main()
{
    if (!useNullDriverDesktop())
        return 77;
    fake_engine::state().startView = true;
    return zelvomesh::RunZelvomesh(::GetModuleHandleW(nullptr), [](engine::native::PluginRegistrar *) {
        fake_engine::log("tunnel plugin registered");
    });
}
