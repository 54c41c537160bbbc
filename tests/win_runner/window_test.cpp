// The main window's creation: class, title, style and the geometry scaled by the monitor's DPI,
// seen through a CBT hook as the window is created (it sees what was asked even where Wine has
// no display driver and creates no window).
#include "fake_engine.h"
#include "host/win32/engine_host_window.h"
#include "host/window_layout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Requested {
    int x = 0, y = 0, width = 0, height = 0;
    LONG style = 0;
    std::wstring title;
    std::wstring className;
    int count = 0;
};

Requested g_requested;
HHOOK g_hook = nullptr;

LRESULT CALLBACK recordCreation(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW *create = reinterpret_cast<CBT_CREATEWNDW *>(lparam)->lpcs;
        if (!create->hwndParent && g_requested.count++ == 0) {
            g_requested.x = create->x;
            g_requested.y = create->y;
            g_requested.width = create->cx;
            g_requested.height = create->cy;
            g_requested.style = create->style;
            g_requested.title = create->lpszName ? create->lpszName : L"";
            if (create->lpszClass && !IS_INTRESOURCE(create->lpszClass))
                g_requested.className = create->lpszClass;
        }
    }
    return ::CallNextHookEx(g_hook, code, wparam, lparam);
}

} // namespace

TEST(Win32WindowTest, CreatesTheHiddenMainWindowScaledByTheMonitorsDpi)
{
    struct Case {
        unsigned dpi;
        int x, y, width, height;
    };
    const Case cases[] = {
        {96, 10, 10, 1280, 720},
        {120, 12, 12, 1600, 900},
        {144, 15, 15, 1920, 1080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        fake_engine::state().dpi = c.dpi;
        g_requested = {};
        g_hook = ::SetWindowsHookExW(WH_CBT, &recordCreation, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(g_hook, nullptr);
        {
            zelvomesh::EngineHostWindow window(engine::makeEngineProject());
            // The fake engine gives no view: creation answers false (the caller then destroys
            // the window object).
            EXPECT_FALSE(window.CreateTopLevelWindow(L"zelvomesh", zelvomesh::kMainWindowOrigin,
                                                     zelvomesh::kMainWindowSize));
        }
        ::UnhookWindowsHookEx(g_hook);
        ASSERT_GE(g_requested.count, 1);
        EXPECT_EQ(g_requested.x, c.x);
        EXPECT_EQ(g_requested.y, c.y);
        EXPECT_EQ(g_requested.width, c.width);
        EXPECT_EQ(g_requested.height, c.height);
        EXPECT_EQ(g_requested.title, L"zelvomesh");
        EXPECT_EQ(g_requested.className, L"RUNNER_WIN32_WINDOW");
        EXPECT_EQ(g_requested.style & ~WS_VISIBLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
        EXPECT_EQ(g_requested.style & WS_VISIBLE, 0); // hidden until the first frame
    }
    fake_engine::state().dpi = 96;
}

// The whole start in a child process of its own (a process takes its display driver once, and
// this one has none): the runner's steps over the fake engine, up to the closed window.
TEST(Win32WindowTest, RunsFromStartToTheClosedWindowAndShowsItAfterTheFirstFrame)
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, length);
    folder = folder.substr(0, folder.find_last_of(L"\\/") + 1);
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "zelvomesh_flow_probe.log";
    std::remove(log.c_str());

    ::SetEnvironmentVariableA("ZELVOMESH_FAKE_ENGINE_LOG", log.c_str());
    std::wstring commandLine = L"\"" + folder + L"zelvomesh_flow_probe.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process));
    ::SetEnvironmentVariableA("ZELVOMESH_FAKE_ENGINE_LOG", nullptr);
    DWORD code = 99;
    if (::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 99);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(log.c_str());
    if (code == 77)
        GTEST_SKIP() << "no window can be created in this Wine";
    EXPECT_EQ(code, 0u) << text.str();
    EXPECT_EQ(text.str(), "monitorDpi\n"
                          "createViewController\n"
                          "registrar zelvomesh/windows_vpn\n"
                          "tunnel plugin registered\n"
                          "first frame: window hidden\n"
                          "after the first frame: window visible\n"
                          "controller released\n");
}
