#pragma once
// The title bar follows the user's setting "AppsUseLightTheme": dark when it is 0.

#include <windows.h>

namespace zelvomesh {

using SetWindowAttributeFunction = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// When the setting cannot be read nothing changes. setAttribute: null for DwmSetWindowAttribute.
void ApplySystemTheme(HWND window, SetWindowAttributeFunction setAttribute = nullptr);

} // namespace zelvomesh
