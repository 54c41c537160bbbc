// The title bar's dark mode from the user's registry setting "AppsUseLightTheme".
#include "host/win32/system_theme.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const wchar_t *const kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t *const kValue = L"AppsUseLightTheme";

// One recorded call of the attribute setter; the value is read through the pointer as a BOOL, so
// any call must pass at least a BOOL's worth of data.
struct Call {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<Call> g_calls;

// Stands in for the window attribute setter that ApplySystemTheme takes as a parameter, so no real
// window is touched and every call can be counted.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    g_calls.push_back({window, attribute, *static_cast<const BOOL *>(value), size});
    return S_OK;
}

// Gives nothing when the value is absent or is not a DWORD.
std::optional<DWORD> readSetting()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Nothing deletes the value, which is how the unset case is made; the assertion returns only from
// this helper.
void writeSetting(std::optional<DWORD> value)
{
    if (value) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &*value, sizeof(DWORD)),
                  ERROR_SUCCESS);
    } else {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
}

} // namespace

TEST(SystemThemeTest, DarkTitleBarFollowsTheRegistryValue)
{
    const std::optional<DWORD> saved = readSetting();
    // A made-up handle: the recorder only stores it and never uses it as a window.
    HWND window = reinterpret_cast<HWND>(0x1234);
    struct Case {
        std::optional<DWORD> setting;
        std::optional<BOOL> dark; // nothing: the title bar is left as it is
    };
    // Only 0 asks for a dark title bar, any other number (1 and 2 here) for a light one, and no
    // value at all for no call.
    const Case cases[] = {{0u, TRUE}, {1u, FALSE}, {2u, FALSE}, {std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting ? std::to_string(*c.setting) : "unset");
        writeSetting(c.setting);
        g_calls.clear();
        zelvomesh::ApplySystemTheme(window, &recordAttribute);
        if (!c.dark) {
            EXPECT_TRUE(g_calls.empty());
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].window, window);
        EXPECT_EQ(g_calls[0].attribute, 20u); // DWMWA_USE_IMMERSIVE_DARK_MODE
        EXPECT_EQ(g_calls[0].value, *c.dark);
        EXPECT_EQ(g_calls[0].size, sizeof(BOOL));
    }
    writeSetting(saved);
}
