// One instance per logon through the real named mutex, within this process and across processes
// (the probe is the runner's entry point over the fake engine).
#include "fake_engine.h"
#include "host/single_instance.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::wstring probePath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"zelvomesh_probe.exe";
}

// Runs the probe; answers its exit code (or -1 when it did not end within 20 s).
int runProbe(const std::string &logPath)
{
    ::SetEnvironmentVariableA("ZELVOMESH_FAKE_ENGINE_LOG", logPath.c_str());
    std::wstring commandLine = L"\"" + probePath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                          &startup, &process);
    ::SetEnvironmentVariableA("ZELVOMESH_FAKE_ENGINE_LOG", nullptr);
    if (!started)
        return -2;
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 99);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tempFile(const char *name)
{
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    std::remove(path.c_str());
    return path;
}

} // namespace

TEST(SingleInstanceTest, TheNamedMutexAdmitsOneInstance)
{
    zelvomesh::SingleInstance first;
    ASSERT_TRUE(first.acquire());
    {
        zelvomesh::SingleInstance second;
        EXPECT_FALSE(second.acquire());
    }
    // Still held by the first after the refused one closed its handle.
    zelvomesh::SingleInstance third;
    EXPECT_FALSE(third.acquire());
    third.release();
    first.release();
    zelvomesh::SingleInstance fourth;
    EXPECT_TRUE(fourth.acquire());
}

TEST(SingleInstanceTest, ASecondRunnerEndsWithCodeOneBeforeTouchingTheEngine)
{
    const std::string held = tempFile("zelvomesh_probe_held.log");
    {
        zelvomesh::SingleInstance running;
        ASSERT_TRUE(running.acquire());
        EXPECT_EQ(runProbe(held), 1);
        EXPECT_EQ(readFile(held), ""); // refused at the mutex: no window, no engine
    }
    // Without another instance the probe gets past the mutex to the window (which the fake
    // engine's missing view then fails: code 1 again, but the engine was asked).
    const std::string free = tempFile("zelvomesh_probe_free.log");
    EXPECT_EQ(runProbe(free), 1);
    EXPECT_NE(readFile(free).find("monitorDpi"), std::string::npos);
    std::remove(held.c_str());
    std::remove(free.c_str());
}
