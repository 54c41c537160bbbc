/*
 * Sets a window's title bar dark or light from the user's app theme setting, which is read from
 * the registry at each call.
 */
#include "host/win32/system_theme.h"

#include <dwmapi.h>

namespace zelvomesh {

namespace {

constexpr const wchar_t *kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t *kLightThemeValue = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kUseImmersiveDarkMode = 20;

} // namespace

void ApplySystemTheme(HWND window, SetWindowAttributeFunction setAttribute)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light,
                       &size) != ERROR_SUCCESS) {
        return;
    }
    // A value of 0 means the user chose dark apps, so 0 gives TRUE and any other value gives
    // FALSE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    (setAttribute ? setAttribute : &::DwmSetWindowAttribute)(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace zelvomesh
