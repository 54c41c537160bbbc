/*
 * Tests two parts of TunnelService on FakePlatform. The first is the debug log, which appends
 * time-stamped lines to a file under APPDATA. The second is the elevation helpers, which run a
 * program as administrator, test for administrator rights and turn error codes into text. Each
 * check reads back what the fake recorded: appended file text, created folders, log lines, debug
 * output and events.
 */
#include "fake_platform.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

namespace {

using zelvo::test::FakePlatform;
using zelvomesh::TunnelService;

// The log path that the fake's APPDATA leads to; the fake copies every append to this exact path
// into logRecords.
const char *kLog = "C:\\Users\\u\\AppData\\Roaming\\Zelvomesh\\windows_vpn_debug.log";

TEST(DebugLog, LinesCarryTheLocalTimeInBrackets)
{
    FakePlatform fake;
    // With the log folder removed first, LogDebug must create it on demand, and without owner-only
    // access.
    fake.folders.erase("C:\\Users\\u\\AppData\\Roaming\\Zelvomesh");
    TunnelService service(fake.platform());
    service.LogDebug("WindowsVpnPlugin::StartTunnel called");
    // Changing the fake clock between the two calls shows that each line is stamped when it is
    // written, not with a time taken once.
    fake.now.tm_hour = 9;
    service.LogDebug("second");
    EXPECT_EQ(fake.appended.at(kLog),
              "[2025-03-02 14:05:09] WindowsVpnPlugin::StartTunnel called\n[2025-03-02 09:05:09] second\n");
    EXPECT_TRUE(fake.folders.contains("C:\\Users\\u\\AppData\\Roaming\\Zelvomesh"));
    EXPECT_FALSE(fake.ownerOnly.contains("C:\\Users\\u\\AppData\\Roaming\\Zelvomesh"));
}

TEST(DebugLog, LinesAreLostQuietlyWhenTheyCannotBeWritten)
{
    FakePlatform fake;
    // Without APPDATA there is no log path, so nothing is appended and nothing fails.
    fake.env.erase("APPDATA");
    TunnelService service(fake.platform());
    service.LogDebug("lost");
    EXPECT_TRUE(fake.appended.empty());

    FakePlatform throwing;
    // An exception from appendText is caught inside LogDebug and reported only through
    // debugOutput, carrying the exception's message.
    throwing.throwOnAppend = true;
    TunnelService other(throwing.platform());
    other.LogDebug("lost too");
    EXPECT_EQ(throwing.debugLines, (std::vector<std::string>{"WindowsVpnPlugin log error: log on fire"}));
}

TEST(Elevation, AStartedElevatedProgramCountsAsSuccessAndAFailureIsLogged)
{
    FakePlatform fake;
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.RunElevatedCommand("C:\\t.exe", "/x \"y\""));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RunElevatedCommand - Command: C:\\t.exe Params: /x \"y\""));

    // A failed run with code 2 must log the system text for that code, and must neither be logged
    // as a user cancel nor raise a warning box.
    fake.elevatedResult = {false, 2};
    EXPECT_FALSE(service.RunElevatedCommand("C:\\t.exe", ""));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RunElevatedCommand - ShellExecuteEx failed: text of 2\r\n"));
    EXPECT_FALSE(fake.logged("WindowsVpnPlugin::RunElevatedCommand - User cancelled elevation"));
    std::size_t warnings = 0;
    for (const std::string &event : fake.events)
        warnings += event.starts_with("box warning");
    EXPECT_EQ(warnings, 0u);
}

TEST(Elevation, TheAdministratorTestAndErrorTextsComeFromTheSystem)
{
    FakePlatform fake;
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.IsRunningAsAdmin());
    fake.admin = false;
    EXPECT_FALSE(service.IsRunningAsAdmin());
    EXPECT_EQ(service.GetSystemErrorMessage(2), "text of 2\r\n");
}

} // namespace
