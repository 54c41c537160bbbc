// The tunnel channel end to end under Wine: encoded calls from a stand-in of the engine's
// messenger, through the channel front and the tunnel service, to the real service control
// manager and back as encoded replies.
#include "direct_messenger.h"
#include "windows_vpn_plugin.h"
#include "wine_support.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::wintest;
using engine::EncodableMap;
using engine::MethodReply;

// The service name expected for network id "chan". It is removed before and after each test, so a
// service left by a crashed run cannot make a start fail or a stop pass.
const std::wstring kService = L"WireGuardTunnel$zelvo_chan";

class ChannelUnderWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp = freshFolder("channel-temp");
        appData = freshFolder("channel-appdata");
        // TEMP and APPDATA point at fresh folders before registration, so the configuration file
        // and the debug log land where the test reads them.
        SetEnvironmentVariableA("TEMP", temp.c_str());
        SetEnvironmentVariableA("APPDATA", appData.c_str());
        removeServiceIfPresent(kService);
        // The tunnel work is built on the recorder's platform: netsh commands are only recorded,
        // while service control manager calls are real.
        zelvomesh::WindowsVpnPlugin::RegisterWithRegistrar(&registrar, zelvomesh::makeTunnelWork(netsh.platform()));
    }
    void TearDown() override
    {
        // The plugins are dropped before the service is removed, so no plugin from this test
        // outlives it.
        registrar.plugins.clear();
        removeServiceIfPresent(kService);
        removeFolder(temp);
        removeFolder(appData);
    }

    // Goes through the registrar's messenger, so every call is encoded and answered as an encoded
    // reply.
    MethodReply call(const std::string &method, const engine::EncodableValue &arguments)
    {
        return registrar.messengerImpl.call(method, arguments);
    }
    std::string log() const { return readBytes(appData + "\\Zelvomesh\\windows_vpn_debug.log"); }

    std::string temp;
    std::string appData;
    NetshRecorder netsh;
    zelvo::test::TestRegistrar registrar;
};

TEST_F(ChannelUnderWine, StartCheckAndStopAsEncodedMessages)
{
    // The config has LF line ends; the copy on disk is checked for CR LF below.
    const std::string config = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n\n[Peer]\nEndpoint = 203.0.113.5:51820\n";
    EXPECT_EQ(call("isConnected", {}), MethodReply::success(false));

    EXPECT_EQ(call("startTunnel", EncodableMap{{"networkId", "chan"}, {"config", config}}), MethodReply::success(true))
        << log();
    EXPECT_EQ(serviceState(kService), static_cast<DWORD>(SERVICE_RUNNING));
    // The written file must hold the CR LF form of the LF config line.
    EXPECT_NE(readBytes(temp + "\\wg\\zelvo_chan.conf").find("Address = 10.8.0.2/32\r\n"), std::string::npos);
    EXPECT_EQ(call("isConnected", {}), MethodReply::success(true));
    // A refused call reaches nothing below the front.
    EXPECT_EQ(call("startTunnel", EncodableMap{{"networkId", "chan"}}),
              MethodReply::error("INVALID_CONFIG", std::string("No config provided")));

    // On failure the whole debug log is printed after the assertion.
    EXPECT_EQ(call("stopTunnel", EncodableMap{{"networkId", "chan"}}), MethodReply::success(true)) << log();
    DWORD error = 0;
    serviceState(kService, &error);
    // After stopping, the service must be deleted, not only stopped.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(exists(temp + "\\wg\\zelvo_chan.conf"));
    EXPECT_EQ(call("isConnected", {}), MethodReply::success(false));
    // An unknown method gets the not-implemented reply rather than an error.
    EXPECT_EQ(call("noSuchMethod", {}), MethodReply::notImplemented());

    const std::string text = log();
    // Only the text after each line's closing bracket is matched, since the bracketed prefix
    // varies; every line must end in CR LF.
    for (const char *line : {"] WindowsVpnPlugin::HandleMethodCall called: startTunnel\r\n",
                             "] WindowsVpnPlugin::StartTunnel - Tunnel created successfully\r\n",
                             "] WindowsVpnPlugin::HandleMethodCall called: stopTunnel\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

} // namespace
