#pragma once
// One top-level window of the runner, created hidden; derived classes host content in it.

#include "host/window_layout.h"

#include <windows.h>

#include <string>

namespace zelvomesh {

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical units at 96 DPI; scaled by the DPI of the monitor nearest the
    // origin. The window stays hidden until ShowTopLevelWindow().
    bool CreateTopLevelWindow(const std::wstring &title, WindowPoint origin, WindowSize size);
    void DestroyTopLevelWindow();
    // Shows the window normally; answers whether it was visible before.
    bool ShowTopLevelWindow();
    // The client rectangle in pixels.
    RECT GetClientBounds() const;
    HWND GetHandle() const { return window_; }
    // Makes `child` the window's content: it fills the client area and takes the focus.
    void AttachChildView(HWND child);
    // Posts the quit message when the window is destroyed.
    void SetQuitOnDestroy(bool quitOnDestroy) { quitOnDestroy_ = quitOnDestroy; }

    static constexpr const wchar_t *kWindowClassName = L"RUNNER_WIN32_WINDOW";

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    bool quitOnDestroy_ = false;
    HWND window_ = nullptr;
    HWND child_ = nullptr;

    static int liveWindows_;
    static bool classRegistered_;
};

} // namespace zelvomesh
