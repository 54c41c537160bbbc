/*
 * Wraps one Win32 top-level window in an object. A window class shared by all objects is
 * registered on the first creation and unregistered when no object is alive. StaticWindowProc
 * routes each message to the object stored in the window's user data at WM_NCCREATE. HandleMessage
 * sizes and focuses the attached child, follows DPI and theme changes, and tears down on
 * WM_DESTROY. Derived classes add content through OnWindowCreated, which runs after creation, and
 * OnWindowDestroyed, which runs on every DestroyTopLevelWindow.
 */
#include "host/win32/win32_window.h"

#include "engine/desktop_embedding.h"
#include "host/win32/system_theme.h"

namespace zelvomesh {

namespace {

constexpr int kAppIconResource = 101;

// Lets the non-client area follow the DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    // The function is looked up at run time, so the program still starts where user32 lacks it,
    // and a missing entry is skipped.
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    const FARPROC found = ::GetProcAddress(user32, "EnableNonClientDpiScaling");
    if (auto enable = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found)))
        enable(window);
    ::FreeLibrary(user32);
}

} // namespace

int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window() { ++liveWindows_; }

Win32Window::~Win32Window()
{
    // Decremented before destroying, so the last object to go unregisters the class.
    --liveWindows_;
    DestroyTopLevelWindow();
}

void Win32Window::RegisterWindowClass()
{
    if (classRegistered_)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::StaticWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)) /* IDC_ARROW */;
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    ::RegisterClassW(&windowClass);
    classRegistered_ = true;
}

void Win32Window::UnregisterWindowClass()
{
    ::UnregisterClassW(kWindowClassName, nullptr);
    classRegistered_ = false;
}

bool Win32Window::CreateTopLevelWindow(const std::wstring &title, WindowPoint origin, WindowSize size)
{
    DestroyTopLevelWindow();
    RegisterWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // At 144 DPI the scale is 1.5, so origin (10, 10) and size 1280 x 720 become 15, 15 and 1920 x
    // 1080; at 120 DPI, 10 * 1.25 truncates to 12.
    const double scale = ScaleFactorForDpi(engine::monitorDpi(monitor));

    HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    Scale(origin.x, scale), Scale(origin.y, scale), Scale(size.width, scale),
                                    Scale(size.height, scale), nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window) {
        // Creation can fail after WM_NCCREATE recorded the handle.
        window_ = nullptr;
        return false;
    }
    ApplySystemTheme(window);
    // The window is still hidden here because it has no WS_VISIBLE, and a false from
    // OnWindowCreated makes the creation fail.
    return OnWindowCreated();
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Messages that come before WM_NCCREATE find no object in the user data and go to
    // DefWindowProcW, as WM_NCCREATE itself does so that creation continues.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        static_cast<Win32Window *>(create->lpCreateParams)->window_ = window;
    } else if (auto *that = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so DestroyTopLevelWindow does not call DestroyWindow on the window already
        // being destroyed, while it still runs OnWindowDestroyed.
        window_ = nullptr;
        DestroyTopLevelWindow();
        if (quitOnDestroy_)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam holds the system's suggested rectangle for the new DPI, in pixels.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (child_) {
            const RECT bounds = GetClientBounds();
            ::MoveWindow(child_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                         TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Hands the focus back to the child on activation so keyboard input reaches it.
        if (child_)
            ::SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window_);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::DestroyTopLevelWindow()
{
    OnWindowDestroyed();
    if (window_) {
        ::DestroyWindow(window_);
        window_ = nullptr;
    }
    // The class is unregistered only when no object remains, as in the last destructor.
    if (liveWindows_ == 0)
        UnregisterWindowClass();
}

bool Win32Window::ShowTopLevelWindow()
{
    // ShowWindow's result tells whether the window was visible before, not whether the call
    // succeeded.
    return ::ShowWindow(window_, SW_SHOWNORMAL) != FALSE;
}

RECT Win32Window::GetClientBounds() const
{
    // Stays all zeros when there is no window or GetClientRect fails.
    RECT bounds{};
    ::GetClientRect(window_, &bounds);
    return bounds;
}

void Win32Window::AttachChildView(HWND child)
{
    // Stored first so that later WM_SIZE and WM_ACTIVATE messages also size and focus it.
    child_ = child;
    ::SetParent(child, window_);
    const RECT bounds = GetClientBounds();
    ::MoveWindow(child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    ::SetFocus(child);
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

} // namespace zelvomesh
