/*
 * Tests VpnManager and WindowsVpnPlugin against a fake channel and a shell script named like the
 * WireGuard tool. Each test gets a temporary folder holding the app data path, the runner state
 * folder named through ZELVOMESH_RUNNER_STATE, and the script. The script appends its arguments to
 * calls.txt, sleeps when a "hang" file exists, and exits with the code stored in "exit_code". A
 * start goes to the plugin over the channel first. When the plugin answers false, the manager
 * writes the configuration file and drives the tool. The tests check the state signals, the
 * channel calls, the tool's argument lines, file modes and the debug log text.
 */
#include "core/state/app_state.h"
#include "core/reachability/reachability.h"
#include "core/tunnels/vpn_manager.h"
#include "core/utils/folders.h"
#include "core/tunnels/vpn_debug_log.h"
#include "engine/message_router.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/qt_printers.h"
#include "tunnels/fake_vpn_channel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>


using zelvo::test::FakeVpnChannel;
using zelvo::test::runTask;

namespace {

// Builds a network with the given id, a fixed device id and a setup response whose ipNetwork is
// 127.0.0.1. The connectivity tests expect that address to be the host pinged as the gateway.
ZelvoNetworkModelPtr network(const QString &id)
{
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = id;
    n->deviceID = QStringLiteral("device-1");
    n->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
    n->networkSetupResponse->ipNetwork = QStringLiteral("127.0.0.1");
    return n;
}

// One interface with listen port 51820 and one peer that carries a pre-shared key, so the native
// test can find the key in the plugin's arguments. No value holds a line break, so the
// configuration text is never refused.
WgConfigModelPtr meshConfig()
{
    auto c = std::make_shared<WgConfigModel>();
    c->interface = std::make_shared<WgInterfaceModel>();
    c->interface->privateKey = QStringLiteral("cHJpdmF0ZQ==");
    c->interface->address = QStringLiteral("10.8.0.2/32");
    c->interface->listenPort = 51820;
    auto p = std::make_shared<WgPeerModel>();
    p->publicKey = QStringLiteral("cGVlcg==");
    p->endpoint = QStringLiteral("127.0.0.1:51821");
    p->allowedIPs = QStringLiteral("10.8.0.0/24");
    p->preSharedKey = QStringLiteral("cHNr");
    c->peers = {p};
    return c;
}

class VpnManagerTest : public ::testing::Test {
protected:
    // The app data path and ZELVOMESH_RUNNER_STATE are set before any manager is built. That keeps
    // the configuration folder, the debug log and the runner's service records inside the
    // temporary folder. net1 is the current network whose id the start and the fallback use.
    void SetUp() override
    {
        appDataFolderPath = m_dir.path() + QStringLiteral("/appdata");
        qputenv("ZELVOMESH_RUNNER_STATE", (m_dir.path() + QStringLiteral("/runner")).toUtf8());
        AppState::resetAllFields();
        AppState::userCurrentNetwork = network(QStringLiteral("net1"));
        m_channel = std::make_shared<FakeVpnChannel>();
        WindowsVpnPlugin::setChannel(m_channel);
        writeRecordingTool();
    }

    void TearDown() override
    {
        // The plugin's channel and the global state are cleared, so the next test starts with no
        // channel, no current network and no folder paths from this one.
        WindowsVpnPlugin::setChannel(nullptr);
        AppState::resetAllFields();
        AppState::userCurrentNetwork = nullptr;
        appDataFolderPath.clear();
        qunsetenv("ZELVOMESH_RUNNER_STATE");
    }

    // A tool that records its arguments and exits with the code in "exit_code" (0 without it).
    void writeRecordingTool()
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/bin"));
        m_tool = m_dir.path() + QStringLiteral("/bin/wireguard.exe");
        QFile f(m_tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each run's arguments as one line of calls.txt beside itself. With a
        // "hang" file present it sleeps 30 seconds instead of ending, which the timeout test uses.
        // Otherwise it prints "tool says no" on stderr and exits with the code read from
        // exit_code, or 0 when that file is missing.
        f.write("#!/bin/sh\n"
                "d=$(dirname \"$0\")\n"
                "printf '%s\\n' \"$*\" >> \"$d/calls.txt\"\n"
                "[ -f \"$d/hang\" ] && exec sleep 30\n"
                "echo 'tool says no' >&2\n"
                "exit $(cat \"$d/exit_code\" 2>/dev/null || echo 0)\n");
        f.close();
        // The owner execute bit lets the manager start the script directly through its #! line.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Sets the exit code for every later run of the script. For example, 3 makes the install fail,
    // and 1 makes each uninstall in the stop-all test report 1.
    void setToolExitCode(int code)
    {
        QFile f(m_dir.path() + QStringLiteral("/bin/exit_code"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(code));
    }

    // One entry per script run, in run order. The list is empty when the script never ran, because
    // calls.txt then does not exist.
    QStringList toolCalls() const
    {
        QFile f(m_dir.path() + QStringLiteral("/bin/calls.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString log() const
    {
        // The whole debug log, or an empty string when the file cannot be opened, for example when
        // nothing was logged yet.
        QFile f(zelvo::VpnDebugLog::logFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString configFile(const QString &id) const
    {
        // For example, "net1" gives the configuration folder followed by /zelvo_net1.conf.
        return VpnManager::configFolderPath() + QStringLiteral("/zelvo_") + id + QStringLiteral(".conf");
    }

    void answerStart(bool value)
    {
        // The fake answers startTunnel with value and every other method with true, so only the
        // native start decides whether the fallback runs.
        m_channel->answer = [value](const FakeVpnChannel::Call &c) {
            return engine::MethodReply::success(c.method == "startTunnel" ? value : true);
        };
    }

    std::unique_ptr<VpnManager> manager(QString tool = {}, int timeoutMs = 0)
    {
        // An empty tool path means the fixture's script. timeoutMs goes into Options unchanged;
        // the timeout test passes 300.
        return std::make_unique<VpnManager>(VpnManager::Options{tool.isEmpty() ? m_tool : tool, {}, timeoutMs});
    }

    QTemporaryDir m_dir;
    QString m_tool;
    std::shared_ptr<FakeVpnChannel> m_channel;
};

int modeOf(const QString &path)
{
    struct stat st {};
    // lstat rather than stat, so a symbolic link reports its own mode and not its target's.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Only the permission bits are kept, for example 0600; a missing path gives -1.
    return int(st.st_mode & 0777);
}

std::vector<VpnManagerState> states(const QSignalSpy &spy)
{
    std::vector<VpnManagerState> out;
    for (const auto &args : spy)
        out.push_back(args.at(0).value<VpnManagerState>());
    return out;
}

TEST_F(VpnManagerTest, NativeStartSendsTheConfigurationAndItsParts)
{
    // The fake's default answer lets the native start succeed. So there is exactly one channel
    // call, no tool run, and only the two states creatingTunnel then connected.
    auto m = manager();
    QSignalSpy spy(m.get(), &VpnManager::stateChanged);
    ASSERT_TRUE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m->state(), VpnManagerState::connected);
    EXPECT_EQ(states(spy), (std::vector{VpnManagerState::creatingTunnel, VpnManagerState::connected}));

    ASSERT_EQ(m_channel->calls.size(), 1u);
    const auto &args = m_channel->calls[0].arguments.get<engine::EncodableMap>();
    std::vector<std::string> keys;
    for (const auto &e : args.entries())
        keys.push_back(e.key.get<std::string>());
    // The test expects these four keys in exactly this order, not merely present.
    EXPECT_EQ(keys, (std::vector<std::string>{"networkId", "config", "interface", "peers"}));
    EXPECT_EQ(args.find("networkId")->get<std::string>(), "net1");
    EXPECT_EQ(QString::fromStdString(args.find("config")->get<std::string>()), meshConfig()->toWgConfig());
    const auto &iface = args.find("interface")->get<engine::EncodableMap>();
    EXPECT_EQ(iface.find("listenPort")->get<std::int32_t>(), 51820);
    // meshConfig sets no DNS, so the plugin receives an explicit null for dns.
    EXPECT_TRUE(iface.find("dns")->isNull());
    const auto &peer = args.find("peers")->get<engine::EncodableList>().at(0).get<engine::EncodableMap>();
    // The pre-shared key reaches the plugin even though the text from toWgConfig leaves it out, as
    // the text tests check.
    EXPECT_EQ(peer.find("preSharedKey")->get<std::string>(), "cHNr");
    EXPECT_TRUE(toolCalls().isEmpty());
    EXPECT_TRUE(log().contains("] VPN_DEBUG: Native Windows VPN result: true\n"));
}

TEST_F(VpnManagerTest, SecondStartWhileCreatingIsRefusedAtOnce)
{
    zelvo::test::VirtualScheduler clock;
    // The fake holds its startTunnel reply for 5000 virtual ms, so the first start stays in
    // creatingTunnel until the clock is advanced.
    m_channel->delayMs["startTunnel"] = 5000;
    auto m = manager();
    auto first = m->startTunnel(meshConfig());
    ASSERT_EQ(m->state(), VpnManagerState::creatingTunnel);
    // The second start returns false at once while the first is still creating, and makes no
    // channel call of its own.
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m_channel->calls.size(), 1u);
    clock.advanceBy(5000);
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_EQ(m->state(), VpnManagerState::connected);
}

TEST_F(VpnManagerTest, NativeFalseFallsBackToTheStandInTool)
{
    answerStart(false);
    // The tool path comes from the ZELVO_STANDIN_WIREGUARD build macro rather than the fixture's
    // script. The test expects that tool to leave a service record under the runner state folder
    // set in SetUp and to remove it on stop.
    auto m = manager(QStringLiteral(ZELVO_STANDIN_WIREGUARD));
    ASSERT_TRUE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m->state(), VpnManagerState::connected);
    QFile conf(configFile("net1"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(conf.readAll()), meshConfig()->toWgConfig());
    // Masking with group-read and other-read must leave nothing: only the owner may read the file
    // that holds the private key.
    EXPECT_EQ(conf.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    const QString service = m_dir.path() + QStringLiteral("/runner/services/WireGuardTunnel$zelvo_net1");
    EXPECT_TRUE(QFileInfo::exists(service)) << service.toStdString();

    const QString text = log();
    // The log lines follow the fallback's order: native result, fallback announced, file saved,
    // any existing service removed, then install and success.
    for (const char *line : {"Native Windows VPN result: false", "Native VPN failed, trying fallback executable",
                             "WireGuard fallback: Config saved to ", "WireGuard fallback: Removing existing service",
                             "WireGuard fallback: Uninstall result: 1", "WireGuard fallback: Installing tunnel service",
                             "WireGuard fallback: Tunnel service installed successfully"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;

    // A stop that the plugin refuses goes through the tool too; the file stays.
    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::success(false); };
    // The stop succeeds through the tool even though the native stop answered false.
    EXPECT_TRUE(runTask(m->stopTunnel()));
    EXPECT_EQ(m->state(), VpnManagerState::idle);
    EXPECT_FALSE(QFileInfo::exists(service));
    EXPECT_TRUE(QFileInfo::exists(configFile("net1")));
    EXPECT_TRUE(log().contains("WireGuard fallback: Tunnel service stopped successfully"));
}

TEST_F(VpnManagerTest, FailedFallbackInstallEndsIdle)
{
    answerStart(false);
    // Every script run exits with 3, so the uninstall and the install both report 3.
    setToolExitCode(3);
    auto m = manager();
    QSignalSpy spy(m.get(), &VpnManager::stateChanged);
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(states(spy), (std::vector{VpnManagerState::creatingTunnel, VpnManagerState::idle}));
    // The uninstall runs before the install, and its code 3 does not stop the install from being
    // tried. The install gets the file path with native separators.
    EXPECT_EQ(toolCalls(), (QStringList{"/uninstalltunnelservice zelvo_net1",
                                        "/installtunnelservice " + QDir::toNativeSeparators(configFile("net1"))}));
    // The failed install's exit code and the script's stderr line both go to the log, and the
    // state falls back to idle.
    EXPECT_TRUE(log().contains("WireGuard fallback: Failed to install tunnel service - Exit code: 3\n"));
    EXPECT_TRUE(log().contains("WireGuard fallback: Error output: tool says no\n"));
}

TEST_F(VpnManagerTest, WithoutCurrentNetworkTheFallbackRefuses)
{
    answerStart(false);
    // With no current network, the native start is still tried and carries an empty networkId. The
    // fallback then stops before running any tool.
    AppState::userCurrentNetwork = nullptr;
    auto m = manager();
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m_channel->networkIds("startTunnel"), (std::vector<std::string>{""}));
    EXPECT_TRUE(log().contains("WireGuard fallback: No network ID available\n"));
    EXPECT_TRUE(toolCalls().isEmpty());
    EXPECT_EQ(m->state(), VpnManagerState::idle);
}

TEST_F(VpnManagerTest, MissingToolFailsAfterWritingTheFile)
{
    answerStart(false);
    // The tool path points into a folder that does not exist.
    auto m = manager(m_dir.path() + QStringLiteral("/nowhere/wireguard.exe"));
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    // The configuration file is written before the tool's absence is found, so it exists even
    // though the start failed.
    EXPECT_TRUE(QFileInfo::exists(configFile("net1")));
    EXPECT_TRUE(log().contains("WireGuard fallback: wireguard.exe not found at " + m->wireGuardToolPath()));
}

// The file holds the private key: owner-only from its creation in an owner-only folder, and
// never written through a link planted at its path. The debug log beside it is owner-only too.
TEST_F(VpnManagerTest, FallbackConfigurationIsOwnerOnlyAndNeverWrittenThroughALink)
{
    answerStart(false);
    auto m = manager(m_dir.path() + QStringLiteral("/nowhere/wireguard.exe"));
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    // The configuration folder and the log's folder are 0700, and the configuration file and the
    // log are 0600.
    EXPECT_EQ(modeOf(VpnManager::configFolderPath()), 0700);
    EXPECT_EQ(modeOf(configFile("net1")), 0600);
    EXPECT_EQ(modeOf(zelvo::VpnDebugLog::logFilePath()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(zelvo::VpnDebugLog::logFilePath()).absolutePath()), 0700);

    // A file an older version left readable by others is narrowed before the key goes in.
    QFile::setPermissions(configFile("net1"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The start still fails, because the tool is missing, but only after the existing 0604 file
    // has been brought back to 0600.
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(modeOf(configFile("net1")), 0600);

    const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::remove(configFile("net1"));
    // A symbolic link to the victim file now stands at the configuration path.
    ASSERT_TRUE(QFile::link(victim, configFile("net1")));
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep me");
    // The victim keeps both its bytes and its 0604 mode, so the manager neither wrote nor changed
    // permissions through the link.
    EXPECT_EQ(modeOf(victim), 0604);
    EXPECT_EQ(m->state(), VpnManagerState::idle);
}

TEST_F(VpnManagerTest, ConfigurationWithALineBreakIsNeverStarted)
{
    auto config = meshConfig();
    // The line break would add a PostUp line to the text. The configuration is refused before the
    // plugin, the tool or the file see it.
    config->peers[0]->allowedIPs = QStringLiteral("10.8.0.0/24\nPostUp = rm -rf /");
    auto m = manager();
    EXPECT_FALSE(runTask(m->startTunnel(config)));
    EXPECT_TRUE(m_channel->calls.empty());
    EXPECT_TRUE(toolCalls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(configFile("net1")));
    EXPECT_EQ(m->state(), VpnManagerState::idle);
    // The native side logs which field was refused. The fallback gets empty text from toWgConfig
    // and reports an empty config.
    EXPECT_TRUE(log().contains("Native Windows VPN error: the peer's allowed IPs holds a control character"));
    EXPECT_TRUE(log().contains("WireGuard fallback: Config is empty"));
}

TEST_F(VpnManagerTest, NetworkIdThatCouldChangeAPathIsRefusedByTheFallback)
{
    answerStart(false);
    // This replaces answerStart's reply, so the native stop is refused too and both start and stop
    // reach the fallback's id check.
    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::success(false); };
    // The ids hold a path step, a space, a colon and a line break.
    for (const QString &id : {QStringLiteral("../x"), QStringLiteral("a b"), QStringLiteral("c:d"), QStringLiteral("e\nf")}) {
        AppState::userCurrentNetwork = network(id);
        auto m = manager();
        EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
        EXPECT_FALSE(runTask(m->stopTunnel(id)));
    }
    EXPECT_TRUE(toolCalls().isEmpty());
    // No file was written for any of the four ids, and the script never ran.
    EXPECT_TRUE(QDir(VpnManager::configFolderPath()).isEmpty());
    EXPECT_TRUE(log().contains("WireGuard fallback: Network ID not accepted"));
}

TEST_F(VpnManagerTest, ToolThatNeverEndsTimesOut)
{
    answerStart(false);
    // The empty "hang" file makes every script run sleep 30 seconds instead of ending.
    QFile(m_dir.path() + QStringLiteral("/bin/hang")).open(QIODevice::WriteOnly);
    auto m = manager({}, 300);
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m->state(), VpnManagerState::idle);
    // Both the uninstall, logged only as a warning, and the install, logged as an exception, give
    // up after the 300 ms timeout.
    EXPECT_TRUE(log().contains("WireGuard fallback: Uninstall warning: no end within 300 ms"));
    EXPECT_TRUE(log().contains("WireGuard fallback: Exception: no end within 300 ms"));
}

TEST_F(VpnManagerTest, StopAllFallsBackForEveryNetworkAfterTheFirstFailedNativeStop)
{
    for (const char *id : {"a", "b", "c"})
        AppState::userNetworkMap->insert(id, network(id));
    // The native stop succeeds for every network except "b".
    m_channel->answer = [](const FakeVpnChannel::Call &c) {
        const auto &id = c.arguments.get<engine::EncodableMap>().find("networkId")->get<std::string>();
        return engine::MethodReply::success(id != "b");
    };
    setToolExitCode(1);
    auto m = manager();
    QSignalSpy spy(m.get(), &VpnManager::stateChanged);
    // The stop-all reports success even though each uninstall exits with 1.
    EXPECT_TRUE(runTask(m->stopAllTunnels()));
    // After "b" fails, no further native stop is sent. "c" never reaches the channel, yet every
    // network, "a" included, goes through the tool's uninstall.
    EXPECT_EQ(m_channel->networkIds("stopTunnel"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toolCalls(), (QStringList{"/uninstalltunnelservice zelvo_a", "/uninstalltunnelservice zelvo_b",
                                        "/uninstalltunnelservice zelvo_c"}));
    EXPECT_EQ(m->state(), VpnManagerState::idle);
    EXPECT_EQ(spy.count(), 0); // idle already, and never disconnecting
}

TEST_F(VpnManagerTest, ShutDownWaitsForAStartUnderWayStopsItsTunnelAndTakesNoOther)
{
    zelvo::test::VirtualScheduler clock;
    // The start is held for 5000 virtual ms, so the shutdown has to wait for it.
    m_channel->delayMs["startTunnel"] = 5000;
    AppState::userNetworkMap->insert(QStringLiteral("kept"), network(QStringLiteral("kept")));
    auto m = manager();
    // Started for a network that has left the map since: only this process knows its tunnel.
    auto starting = m->startTunnel(meshConfig(), QStringLiteral("left"));
    // shutDown is called while the start is still waiting for its reply.
    auto shuttingDown = m->shutDown();
    clock.advanceBy(4999);
    // At 4999 ms the start has not finished, and no stop has been sent yet.
    EXPECT_TRUE(m_channel->networkIds("stopTunnel").empty());
    clock.advanceBy(1);
    EXPECT_TRUE(runTask(std::move(starting)));
    EXPECT_TRUE(runTask(std::move(shuttingDown)));
    // Once the start ends, the shutdown stops the network in the map and then the one this manager
    // started, which is not in the map.
    EXPECT_EQ(m_channel->networkIds("stopTunnel"), (std::vector<std::string>{"kept", "left"}));
    EXPECT_EQ(m->state(), VpnManagerState::idle);

    // After the shutdown, a new start is refused without a channel call, so the only startTunnel
    // id stays "left".
    EXPECT_FALSE(runTask(m->startTunnel(meshConfig())));
    EXPECT_EQ(m_channel->networkIds("startTunnel"), (std::vector<std::string>{"left"}));
    EXPECT_EQ(m->state(), VpnManagerState::idle);
}

TEST_F(VpnManagerTest, StopPassesThroughDisconnecting)
{
    auto m = manager();
    QSignalSpy spy(m.get(), &VpnManager::stateChanged);
    // The id "other" is neither the current network nor in the map, and it is still passed
    // straight to the plugin.
    EXPECT_TRUE(runTask(m->stopTunnel(QStringLiteral("other"))));
    EXPECT_EQ(m_channel->networkIds("stopTunnel"), (std::vector<std::string>{"other"}));
    // A stop emits disconnecting and then idle, and the native success means the tool is never
    // run.
    EXPECT_EQ(states(spy), (std::vector{VpnManagerState::disconnecting, VpnManagerState::idle}));
    EXPECT_TRUE(toolCalls().isEmpty());
}

TEST_F(VpnManagerTest, IsConnectedFallsBackToTheGatewayPing)
{
    zelvo::test::FakePingRunner ping;
    bool gatewayAnswers = true;
    ping.answers = [&](const QString &) { return gatewayAnswers; };
    auto m = manager();

    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::success(false); };
    // A definite false from the plugin is taken as the answer, and no gateway is pinged.
    EXPECT_FALSE(runTask(m->isConnected()));
    EXPECT_TRUE(ping.hosts.isEmpty());

    // No handler on the runner's side: the gateway decides.
    WindowsVpnPlugin::setChannel(nullptr);
    // With no channel, the result is whatever the ping to the current network's ipNetwork gives:
    // true here, false on the next call.
    EXPECT_TRUE(runTask(m->isConnected()));
    gatewayAnswers = false;
    EXPECT_FALSE(runTask(m->isConnected()));
    EXPECT_EQ(ping.hosts, (QStringList{"127.0.0.1", "127.0.0.1"}));
    EXPECT_TRUE(log().contains("Windows VPN Plugin isConnected error: "));

    // An error reply counts as no answer too; without a current network nothing is pinged.
    WindowsVpnPlugin::setChannel(m_channel);
    // An error reply counts as no answer, just as a missing channel does.
    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::error("CHECK_CONNECTION_ERROR", "x"); };
    AppState::userCurrentNetwork = nullptr;
    // With no current network there is no gateway to ping. The result is false, and the ping count
    // stays at the earlier 2.
    EXPECT_FALSE(runTask(m->isConnected()));
    EXPECT_EQ(ping.hosts.size(), 2);
}

// The engine's own channel with no plugin registered on the runner's side.
TEST_F(VpnManagerTest, EngineChannelWithoutPluginFallsBackToTheGatewayPing)
{
    zelvo::test::FakePingRunner ping;
    engine::MessageRouter router;
    WindowsVpnPlugin::useMessenger(router.appMessenger());
    auto m = manager();
    EXPECT_TRUE(runTask(m->isConnected()));
    EXPECT_EQ(ping.hosts, QStringList{"127.0.0.1"});
    EXPECT_FALSE(runTask(WindowsVpnPlugin::stopTunnel("net1")));
    // Clears the messenger set by useMessenger before the local router is destroyed at the end of
    // the test.
    WindowsVpnPlugin::setChannel(nullptr);
}

TEST_F(VpnManagerTest, ChannelErrorsGiveFalseAndAreLogged)
{
    // Every method gets the same error. That is why the stopTunnel log line below also shows
    // START_TUNNEL_ERROR.
    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::error("START_TUNNEL_ERROR", "boom"); };
    EXPECT_FALSE(runTask(WindowsVpnPlugin::startTunnel({})));
    EXPECT_FALSE(runTask(WindowsVpnPlugin::stopTunnel("x")));
    // A success whose value is a string rather than a bool gives false for start and no value at
    // all for isConnected.
    m_channel->answer = [](const FakeVpnChannel::Call &) { return engine::MethodReply::success("yes"); };
    EXPECT_FALSE(runTask(WindowsVpnPlugin::startTunnel({})));
    EXPECT_FALSE(runTask(WindowsVpnPlugin::isConnected()).has_value());
    EXPECT_TRUE(log().contains("Windows VPN Plugin startTunnel error: START_TUNNEL_ERROR: boom\n"));
    EXPECT_TRUE(log().contains("Windows VPN Plugin stopTunnel error: START_TUNNEL_ERROR: boom\n"));
}

TEST_F(VpnManagerTest, AnswersCallsFromTheNativeSide)
{
    auto m = manager();
    // Building a manager installs a handler on the channel for calls from the native side.
    ASSERT_TRUE(m_channel->handler);
    const auto version = m_channel->handler({"getPlatformVersion", {}});
    ASSERT_TRUE(version.isSuccess());
    EXPECT_TRUE(version.value().get<std::string>().starts_with("Windows "));
    // Any method other than getPlatformVersion gets an Unimplemented error whose details name the
    // method.
    const auto other = m_channel->handler({"startTunnel", {}});
    ASSERT_TRUE(other.isError());
    EXPECT_EQ(other.error().code, "Unimplemented");
    EXPECT_EQ(other.error().details.get<std::string>(), "Method startTunnel not implemented");
    EXPECT_TRUE(log().contains("] VPN_DEBUG: Windows VPN Plugin initialized\n"));
}

} // namespace
