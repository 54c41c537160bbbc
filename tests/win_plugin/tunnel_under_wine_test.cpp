// A tunnel's whole life with the real service control manager: the plugin writes the
// configuration, the stand-in tool installs a real service, the plugin starts and polls it.
#include "platform/platform.h"
#include "plugin/tunnel_service.h"
#include "wine_support.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace zelvo::wintest;
using zelvomesh::TunnelService;

// The service name expected for tunnel id "abc".
const std::wstring kService = L"WireGuardTunnel$zelvo_abc";

class TunnelUnderWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp = freshFolder("temp");
        appData = freshFolder("appdata");
        SetEnvironmentVariableA("TEMP", temp.c_str());
        SetEnvironmentVariableA("APPDATA", appData.c_str());
        removeServiceIfPresent(kService);
    }
    void TearDown() override
    {
        removeServiceIfPresent(kService);
        removeFolder(temp);
        removeFolder(appData);
    }

    std::string log() const { return readBytes(appData + "\\Zelvomesh\\windows_vpn_debug.log"); }

    std::string temp;
    std::string appData;
};

// No entry of the path's access list lets everyone or all users in. (Wine keeps no access list
// of its own on files here; the list we ask for is checked in the platform's tests.)
void expectNoWorldAccess(const std::string &path)
{
    // acl points into the descriptor that GetNamedSecurityInfoA allocates, so it stays readable
    // until the single LocalFree at the end.
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &descriptor),
              ERROR_SUCCESS);
    ASSERT_NE(acl, nullptr) << path;
    // Everyone, authenticated users and the built-in users group are the three broad groups
    // compared with each entry.
    for (const WELL_KNOWN_SID_TYPE world : {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid}) {
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        ASSERT_TRUE(CreateWellKnownSid(world, nullptr, sid, &size));
        for (DWORD i = 0; i < acl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE *ace = nullptr;
            ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void **>(&ace)));
            // Each entry is read as an allowed entry, whose SID begins at SidStart.
            EXPECT_FALSE(EqualSid(&ace->SidStart, sid)) << path;
        }
    }
    LocalFree(descriptor);
}

TEST_F(TunnelUnderWine, StartCheckAndStopAgainstTheServiceManager)
{
    NetshRecorder netsh;
    TunnelService service(netsh.platform());
    // LF line ends; the file written below must hold the CR LF form.
    const std::string config = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n\n[Peer]\nEndpoint = 203.0.113.5:51820\n";
    const std::string file = temp + "\\wg\\zelvo_abc.conf";

    ASSERT_TRUE(service.CreateWindowsVPNTunnel(config, "abc")) << log();
    // Text-mode writing turns every "\n" into "\r\n", the blank line included.
    EXPECT_EQ(readBytes(file),
              "[Interface]\r\nPrivateKey = k\r\nAddress = 10.8.0.2/32\r\n\r\n[Peer]\r\nEndpoint = 203.0.113.5:51820\r\n");
    // The folder is checked as well as the file, since a file can pick up entries from its folder.
    expectNoWorldAccess(temp + "\\wg");
    expectNoWorldAccess(file);
    // The start issues exactly 18 netsh commands; an added or dropped command fails here.
    EXPECT_EQ(netsh.recorded.size(), 18u);
    EXPECT_EQ(serviceState(kService), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_TRUE(service.CheckWindowsVPNConnection());
    EXPECT_NE(log().find("] WindowsVpnPlugin::IsVPNConnected - Service WireGuardTunnel$zelvo_abc status: RUNNING\r\n"),
              std::string::npos);
    EXPECT_NE(log().find("] WindowsVpnPlugin::StartWireGuardService - Service started successfully\r\n"),
              std::string::npos);

    // A second start touches nothing.
    DeleteFileA(file.c_str());
    // The tunnel for "abc" already exists, so this create reports success without writing the
    // deleted file again.
    EXPECT_TRUE(service.CreateWindowsVPNTunnel("[Interface]\nPrivateKey = other\n", "abc"));
    EXPECT_FALSE(exists(file));
    // The file is put back so that its absence after removal shows the remove deleted it.
    std::ofstream(file) << config;

    EXPECT_TRUE(service.RemoveWindowsVPNTunnel("abc"));
    // Removal adds 9 more recorded commands, 27 in all.
    EXPECT_EQ(netsh.recorded.size(), 27u);
    DWORD error = 0;
    serviceState(kService, &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(exists(file));
    // The service keeps no entry for a removed tunnel, so the connection check below must answer
    // false.
    EXPECT_TRUE(service.tunnels().empty());
    EXPECT_FALSE(service.CheckWindowsVPNConnection());

    // Every line: time stamp in brackets, the message, CR LF.
    const std::string text = log();
    // A line counts only with the full "[YYYY-MM-DD HH:MM:SS] " stamp, the WindowsVpnPlugin prefix
    // and a CR LF end; LF-only lines are not matched.
    const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] WindowsVpnPlugin[^\r\n]*\r\n)");
    std::size_t lines = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        ++lines;
    // More than 40 well-formed lines across create, check, second create and removal.
    EXPECT_GT(lines, 40u);
}

TEST_F(TunnelUnderWine, RefusedIdsWriteNothingAndInstallNothing)
{
    NetshRecorder netsh;
    TunnelService service(netsh.platform());
    // Ids with a backslash, a colon, a space, or no characters are refused by both create and
    // remove before anything reaches the disk, netsh or the service manager.
    for (const char *id : {"a\\b", "a:b", "a b", ""}) {
        EXPECT_FALSE(service.CreateWindowsVPNTunnel("[Interface]\n", id)) << id;
        EXPECT_FALSE(service.RemoveWindowsVPNTunnel(id)) << id;
    }
    EXPECT_FALSE(exists(temp + "\\wg"));
    // A "b" folder right in temp would show that the id "a\b" had been used as part of a path.
    EXPECT_FALSE(exists(temp + "\\b"));
    EXPECT_TRUE(netsh.recorded.empty());
    // The service names the refused ids would have produced must not exist.
    for (const wchar_t *name : {L"WireGuardTunnel$zelvo_a b", L"WireGuardTunnel$zelvo_", L"WireGuardTunnel$zelvo_a:b"}) {
        DWORD error = 0;
        serviceState(name, &error);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    }
}

} // namespace
