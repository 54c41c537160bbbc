// The tunnel channel's native end, driven through real encoded messages: argument checks, error
// codes and messages, log lines, and the calls it hands to the tunnel work.
#include "direct_messenger.h"
#include "windows_vpn_plugin.h"

#include "platform/posix/posix_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace engine;
using zelvomesh::WindowsVpnPlugin;

using zelvo::test::DirectMessenger;
using zelvo::test::TestRegistrar;

// Shared between a test and its FakeWork: the flags set what the work answers or whether it
// throws, and calls and log collect, in order, what the plugin asked of it.
struct WorkRecord {
    std::vector<std::string> calls;
    std::vector<std::string> log;
    bool result = true;
    bool connected = false;
    bool throws = false;
};

// Tunnel work that records each call as text such as "create(<config>, n1)" and answers from the
// record's flags instead of touching a tunnel.
class FakeWork : public zelvomesh::TunnelWork {
public:
    // Holds a reference, so the record must outlive the work, which the plugin owns once
    // registered.
    explicit FakeWork(WorkRecord &record) : r(record) {}
    bool CreateWindowsVPNTunnel(const std::string &config, const std::string &networkId) override
    {
        r.calls.push_back("create(" + config + ", " + networkId + ")");
        // The call is recorded before throwing, so a throwing case still lists the call it
        // attempted.
        if (r.throws)
            throw std::runtime_error("boom");
        return r.result;
    }
    bool RemoveWindowsVPNTunnel(const std::string &networkId) override
    {
        r.calls.push_back("remove(" + networkId + ")");
        if (r.throws)
            throw std::runtime_error("boom");
        return r.result;
    }
    bool CheckWindowsVPNConnection() override
    {
        r.calls.push_back("check()");
        if (r.throws)
            throw std::runtime_error("service manager unavailable");
        // Answers from connected, not from result, so the two can be set apart per case.
        return r.connected;
    }
    // Log lines from the plugin land in the record, where each case compares them with its
    // expected lines.
    void LogDebug(const std::string &message) override { r.log.push_back(message); }

private:
    WorkRecord &r;
};

// One row of the protocol table: the method and arguments sent, how the work behaves, and the
// reply, work calls and log lines that must result.
struct Case {
    const char *name;
    const char *method;
    // An empty brace initialiser gives a null value, used for calls without arguments.
    EncodableValue arguments;
    // The work's behaviour.
    bool result = true;
    bool connected = false;
    bool throws = false;
    // What must come back.
    MethodReply reply;
    std::vector<std::string> calls;
    std::vector<std::string> log;
    // For errors whose message ends with an exception's description: its start.
    std::string messageStart = {};
};

// The configuration text used by most rows; cfg below is its string form for building the expected
// create call.
const EncodableValue kConfig = "[Interface]\nPrivateKey = k\n";

std::vector<Case> cases()
{
    // Prefixes of the plugin's log lines; every expected log is built from them, so a change of
    // wording touches many rows.
    const std::string start = "WindowsVpnPlugin::StartTunnel";
    const std::string stop = "WindowsVpnPlugin::StopTunnel";
    const std::string check = "WindowsVpnPlugin::IsConnected";
    const std::string handle = "WindowsVpnPlugin::HandleMethodCall called: ";
    const std::string cfg = kConfig.get<std::string>();
    // Rows cover startTunnel's argument checks, defaults and failures, then stopTunnel's, then
    // isConnected, then names the plugin does not handle. For example a missing networkId becomes
    // zelvo_default, a list as arguments gives INVALID_ARGUMENTS, and StartTunnel, differing only
    // in case, is not implemented.
    return {
        {"start with a list", "startTunnel", EncodableList{"n1", kConfig}, true, false, false,
         MethodReply::error("INVALID_ARGUMENTS", std::string("Invalid arguments for startTunnel")), {},
         {handle + "startTunnel", start + " called", start + " - Invalid arguments"}},
        {"start without arguments", "startTunnel", {}, true, false, false,
         MethodReply::error("INVALID_ARGUMENTS", std::string("Invalid arguments for startTunnel")), {},
         {handle + "startTunnel", start + " called", start + " - Invalid arguments"}},
        {"start without config", "startTunnel", EncodableMap{{"networkId", "n1"}}, true, false, false,
         MethodReply::error("INVALID_CONFIG", std::string("No config provided")), {},
         {handle + "startTunnel", start + " called", start + " - No config provided"}},
        {"start without networkId", "startTunnel", EncodableMap{{"config", kConfig}}, true, false, false,
         MethodReply::success(true), {"create(" + cfg + ", zelvo_default)"},
         {handle + "startTunnel", start + " called", start + " - Creating tunnel with networkId: zelvo_default",
          start + " - Tunnel created successfully"}},
        {"start with the keys the application sends", "startTunnel",
         EncodableMap{{"networkId", "n1"},
                      {"config", kConfig},
                      {"interface", EncodableMap{{"listenPort", std::int32_t(51820)}}},
                      {"peers", EncodableList{EncodableMap{{"publicKey", EncodableValue()}}}}},
         true, false, false, MethodReply::success(true), {"create(" + cfg + ", n1)"},
         {handle + "startTunnel", start + " called", start + " - Creating tunnel with networkId: n1",
          start + " - Tunnel created successfully"}},
        {"start with an empty networkId that creation refuses", "startTunnel",
         EncodableMap{{"networkId", ""}, {"config", kConfig}}, false, false, false, MethodReply::success(false),
         {"create(" + cfg + ", )"},
         {handle + "startTunnel", start + " called", start + " - Creating tunnel with networkId: ",
          start + " - Failed to create tunnel"}},
        {"start with a number as networkId", "startTunnel",
         EncodableMap{{"networkId", std::int32_t(5)}, {"config", kConfig}}, true, false, false,
         MethodReply::error("START_TUNNEL_ERROR"), {}, {handle + "startTunnel", start + " called"},
         "Failed to start tunnel: "},
        {"start with a number as networkId and no config", "startTunnel",
         EncodableMap{{"networkId", std::int32_t(5)}}, true, false, false, MethodReply::error("START_TUNNEL_ERROR"),
         {}, {handle + "startTunnel", start + " called"}, "Failed to start tunnel: "},
        {"start with a list as config", "startTunnel",
         EncodableMap{{"networkId", "n1"}, {"config", EncodableList{}}}, true, false, false,
         MethodReply::error("START_TUNNEL_ERROR"), {}, {handle + "startTunnel", start + " called"},
         "Failed to start tunnel: "},
        {"start whose work throws", "startTunnel", EncodableMap{{"networkId", "n1"}, {"config", kConfig}}, true,
         false, true, MethodReply::error("START_TUNNEL_ERROR", std::string("Failed to start tunnel: boom")),
         {"create(" + cfg + ", n1)"},
         {handle + "startTunnel", start + " called", start + " - Creating tunnel with networkId: n1",
          start + " - Exception: boom"}},
        {"stop with a text", "stopTunnel", "n1", true, false, false,
         MethodReply::error("INVALID_ARGUMENTS", std::string("Invalid arguments for stopTunnel")), {},
         {handle + "stopTunnel", stop + " called"}},
        {"stop without networkId", "stopTunnel", EncodableMap{}, true, false, false, MethodReply::success(true),
         {"remove(zelvo_default)"},
         {handle + "stopTunnel", stop + " called", stop + " - Removing tunnel with networkId: zelvo_default",
          stop + " - Tunnel removed successfully"}},
        {"stop that fails inside", "stopTunnel", EncodableMap{{"networkId", "n1"}}, false, false, false,
         MethodReply::success(false), {"remove(n1)"},
         {handle + "stopTunnel", stop + " called", stop + " - Removing tunnel with networkId: n1",
          stop + " - Failed to remove tunnel"}},
        {"stop with a bool as networkId", "stopTunnel", EncodableMap{{"networkId", true}}, true, false, false,
         MethodReply::error("STOP_TUNNEL_ERROR"), {}, {handle + "stopTunnel", stop + " called"},
         "Failed to stop tunnel: "},
        {"stop whose work throws", "stopTunnel", EncodableMap{{"networkId", "n1"}}, true, false, true,
         MethodReply::error("STOP_TUNNEL_ERROR", std::string("Failed to stop tunnel: boom")), {"remove(n1)"},
         {handle + "stopTunnel", stop + " called", stop + " - Removing tunnel with networkId: n1",
          stop + " - Exception: boom"}},
        {"connected, arguments ignored", "isConnected", EncodableMap{{"x", 1.0}}, true, true, false,
         MethodReply::success(true), {"check()"},
         {handle + "isConnected", check + " called", check + " - Connection status: true"}},
        {"not connected", "isConnected", {}, true, false, false, MethodReply::success(false), {"check()"},
         {handle + "isConnected", check + " called", check + " - Connection status: false"}},
        {"check that throws", "isConnected", {}, true, false, true,
         MethodReply::error("CHECK_CONNECTION_ERROR",
                            std::string("Failed to check connection: service manager unavailable")),
         {"check()"},
         {handle + "isConnected", check + " called", check + " - Exception: service manager unavailable"}},
        {"getPlatformVersion", "getPlatformVersion", {}, true, false, false, MethodReply::notImplemented(), {},
         {handle + "getPlatformVersion"}},
        {"a name in another case", "StartTunnel", EncodableMap{{"config", kConfig}}, true, false, false,
         MethodReply::notImplemented(), {}, {handle + "StartTunnel"}},
    };
}

} // namespace

TEST(WindowsVpnPluginTest, AnswersEveryCaseOfTheProtocol)
{
    // Every row gets a new record, work and registrar, so no state carries from one row to the
    // next.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        WorkRecord record;
        record.result = c.result;
        record.connected = c.connected;
        record.throws = c.throws;
        TestRegistrar registrar;
        // Registration must add exactly one plugin, which owns the work from here on.
        WindowsVpnPlugin::RegisterWithRegistrar(&registrar, std::make_unique<FakeWork>(record));
        ASSERT_EQ(registrar.plugins.size(), 1u);

        // Goes through the codec both ways, so each row checks the encoded protocol and not only
        // the handler's logic.
        const MethodReply reply = registrar.messengerImpl.call(c.method, c.arguments);
        EXPECT_EQ(reply.kind(), c.reply.kind());
        // Rows without a message prefix must match the whole reply: code, message and details.
        if (c.messageStart.empty()) {
            EXPECT_EQ(reply, c.reply);
        } else {
            EXPECT_EQ(reply.error().code, c.reply.error().code);
            const std::string message = reply.error().message.value_or("");
            // rfind at position 0 is a starts-with test: it returns 0 only if the message begins
            // with the prefix.
            EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
            EXPECT_GT(message.size(), c.messageStart.size()) << message;
            EXPECT_TRUE(reply.error().details.isNull());
            ASSERT_FALSE(record.log.empty());
            // The exception's log line is not in the row, so it is rebuilt: log[1] is the "<method
            // prefix> called" line, cut before " called", then " - Exception: " and the message's
            // tail. For "Failed to start tunnel: X" that gives "WindowsVpnPlugin::StartTunnel -
            // Exception: X"; it is then popped so the rest matches the row.
            EXPECT_EQ(record.log.back(), record.log[1].substr(0, record.log[1].find(" called")) + " - Exception: " +
                                             message.substr(c.messageStart.size()));
            record.log.pop_back();
        }
        EXPECT_EQ(record.calls, c.calls);
        EXPECT_EQ(record.log, c.log);
        // The counter in DirectMessenger::send stays at zero only if the plugin sent nothing of
        // its own accord.
        EXPECT_EQ(registrar.messengerImpl.sent, 0); // the runner never calls the application
    }
}

TEST(WindowsVpnPluginTest, KeepsItsChannelUntilItGoes)
{
    WorkRecord record;
    auto registrar = std::make_unique<TestRegistrar>();
    WindowsVpnPlugin::RegisterWithRegistrar(registrar.get(), std::make_unique<FakeWork>(record));
    DirectMessenger &messenger = registrar->messengerImpl;
    EXPECT_EQ(messenger.handlers.count(zelvomesh::kWindowsVpnChannel), 1u);
    // Clearing the plugins destroys the only plugin; its handler must then leave the messenger,
    // which still lives in the registrar.
    registrar->plugins.clear();
    EXPECT_EQ(messenger.handlers.count(zelvomesh::kWindowsVpnChannel), 0u);
}

// The same front over the real tunnel service on this machine's stand-in platform.
class WindowsVpnPluginOnPosixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named after the process id, so test processes running side by side keep apart;
        // anything left from an earlier run with the same id is removed first.
        root = std::filesystem::temp_directory_path() / ("zelvo-front-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "temp");
        std::filesystem::create_directories(root / "appdata");
        ::setenv("ZELVOMESH_RUNNER_STATE", (root / "state").c_str(), 1);
        ::setenv("TEMP", (root / "temp").c_str(), 1);
        ::setenv("APPDATA", (root / "appdata").c_str(), 1);
        platform = std::make_unique<zelvo::platform::posix::PosixPlatform>(
            zelvo::platform::posix::PosixOptions{ZELVO_BUILD_DIR "/zelvomesh", {}});
        // The plugin gets tunnel work made from this platform, so its calls reach the real tunnel
        // service code rather than a recording double.
        WindowsVpnPlugin::RegisterWithRegistrar(&registrar, zelvomesh::makeTunnelWork(platform->platform()));
    }
    void TearDown() override
    {
        // Destroys the plugin, and with it its channel handler, before the environment and the
        // folder are undone.
        registrar.plugins.clear();
        ::unsetenv("ZELVOMESH_RUNNER_STATE");
        ::unsetenv("TEMP");
        ::unsetenv("APPDATA");
        std::filesystem::remove_all(root);
    }

    std::string configFile(const std::string &id)
    {
        // Config files are looked for under state/wg as zelvo_<id>.conf; a missing file reads as
        // empty text, so a comparison with it fails rather than throws.
        std::ifstream in(root / "state" / "wg" / ("zelvo_" + id + ".conf"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path root;
    std::unique_ptr<zelvo::platform::posix::PosixPlatform> platform;
    TestRegistrar registrar;
};

TEST_F(WindowsVpnPluginOnPosixTest, StartsChecksAndStopsTunnels)
{
    DirectMessenger &channel = registrar.messengerImpl;
    // Builds startTunnel arguments; a null id leaves networkId out, so the plugin's default id is
    // used.
    const auto start = [&](const EncodableValue &id, const std::string &config) {
        EncodableMap arguments{{"config", config}};
        if (!id.isNull())
            arguments.insert("networkId", id);
        return channel.call("startTunnel", arguments);
    };
    const std::string config = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n";

    // Before any start nothing is connected, and stopping an id that was never started still
    // answers true.
    EXPECT_EQ(channel.call("isConnected", {}), MethodReply::success(false));
    EXPECT_EQ(channel.call("stopTunnel", EncodableMap{{"networkId", "never"}}), MethodReply::success(true));
    EXPECT_EQ(start("", config), MethodReply::success(false)); // the empty id is refused
    EXPECT_FALSE(std::filesystem::exists(root / "state" / "wg" / "zelvo_.conf"));

    EXPECT_EQ(start("abc", config), MethodReply::success(true));
    EXPECT_EQ(configFile("abc"), config);
    EXPECT_EQ(channel.call("isConnected", {}), MethodReply::success(true));
    // A second start for the same id answers true and changes nothing, even with another configuration.
    EXPECT_EQ(start("abc", "[Interface]\nPrivateKey = other\n"), MethodReply::success(true));
    EXPECT_EQ(configFile("abc"), config);

    // Without networkId the tunnel's id is zelvo_default, so configFile reads
    // zelvo_zelvo_default.conf.
    EXPECT_EQ(start(EncodableValue(), config), MethodReply::success(true));
    EXPECT_EQ(configFile("zelvo_default"), config);
    // A stop without networkId removes that default tunnel; after abc's stop none is left, so
    // isConnected answers false.
    EXPECT_EQ(channel.call("stopTunnel", EncodableMap{}), MethodReply::success(true));
    EXPECT_EQ(channel.call("stopTunnel", EncodableMap{{"networkId", "abc"}}), MethodReply::success(true));
    EXPECT_FALSE(std::filesystem::exists(root / "state" / "wg" / "zelvo_abc.conf"));
    EXPECT_EQ(channel.call("isConnected", {}), MethodReply::success(false));
}
