// Exit-node flows against the stand-in backend over HTTPS on loopback, on virtual time. Tunnels
// go to a fake channel and pings to a fake tool: the exit node's public IP is never reached.
#include "backend_process.h"

#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/secure_store.h"
#include "core/base/settings.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/network/api_caller.h"
#include "core/events/app_notification_center.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"
#include "tunnels/qt_printers.h"

#include <gtest/gtest.h>

using zelvo::test::BackendProcess;
using zelvo::test::FakePingRunner;
using zelvo::test::FakeVpnChannel;
using zelvo::test::runTask;

namespace {

const QString kExitIp = QStringLiteral("198.51.100.7");

class ExitNodeFlows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        Utils::setIsFromChinaCache(false);
        zelvo::SecureStore::shared().removeAll();
        AppState::resetAllFields();
        Utils::exitNodeFetchFailures = 0;
        Utils::generateAndSaveUserKeys();
        AuthService::checkAuthentication();
        ASSERT_TRUE(runTask(ApiCaller::shared().processHandShake()));
        const NetworkSetupResponsePtr response = runTask(ApiCaller::shared().createNetwork());
        ASSERT_TRUE(response && response->wgConfig);
        Utils::saveCurrentNetworkWithNetworkSetupResponse(response);
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(*response->networkID, AppState::userCurrentNetwork));
        networkID = *response->networkID;

        // Another device of the network that offers itself as exit node, and a mesh peer.
        const Json exit = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()},
                                           {"exitNode", true}, {"broadcastedAsExitNode", true},
                                           {"publicIp", kExitIp.toStdString()}});
        exitID = QString::fromStdString(exit["device"]["deviceID"].get<std::string>());
        exitKey = QString::fromStdString(exit["device"]["wgPubKey"].get<std::string>());
        backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()}});

        channel = std::make_shared<FakeVpnChannel>();
        WindowsVpnPlugin::setChannel(channel);
        clock.setAutoAdvance(true);
        // The network page's refresh: the two new devices become mesh peers.
        ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
        run(Utils::checkToUpdateWGConfig());
        ASSERT_EQ(local()->peers.size(), 2);
        channel->calls.clear();
        backend.clearLog();
        AppNotificationCenter::subscribe(AppNotificationName::syncAll, &observer, [this](const QVariant &) { ++syncPosts; });
    }

    void TearDown() override
    {
        WindowsVpnPlugin::setChannel(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        AppState::resetAllFields();
    }

    static WgConfigModelPtr local() { return AppState::userCurrentNetwork->networkSetupResponse->wgConfig; }

    int requests(const char *function)
    {
        int n = 0;
        for (const auto &r : backend.requests())
            n += r["function"] == function;
        return n;
    }

    // Runs a flow, lets the posted notifications run, and gives the virtual time it took.
    qint64 run(QCoro::Task<> flow)
    {
        const qint64 start = clock.elapsedMs();
        runTask(std::move(flow));
        clock.runDue();
        return clock.elapsedMs() - start;
    }

    // The exit-node screen's use, with the device list as the network page's refresh left it.
    void startUsingTheExitNode() { startUsing(exitID); }
    void startUsing(const QString &exitNodeID)
    {
        ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(exitNodeID)));
        ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
        run(Utils::updateToShowUsingExitNode());
        ASSERT_TRUE(Utils::isExitPeer(*local()->peers.last()));
        channel->calls.clear();
        backend.clearLog();
        syncPosts = 0;
    }

    // A new device of the network offering itself as exit node; its id.
    QString addExitNode(const char *publicIp = nullptr, const char *listenPort = nullptr)
    {
        Json request = {{"op", "addDevice"}, {"networkID", networkID.toStdString()}, {"exitNode", true},
                        {"broadcastedAsExitNode", true}};
        if (publicIp)
            request["publicIp"] = publicIp;
        if (listenPort)
            request["exitListenPort"] = listenPort;
        return QString::fromStdString(backend.control(request)["device"]["deviceID"].get<std::string>());
    }

    QString addDevice()
    {
        const Json added = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()}});
        return QString::fromStdString(added["device"]["deviceID"].get<std::string>());
    }

    static QStringList exitNodesInUse()
    {
        QStringList ids;
        for (const auto &d : AppState::userDevices->devices)
            if (d->exitNode && d->exitNode->isInUse)
                ids << d->deviceID;
        return ids;
    }

    // The exit nodes named in the "removeExitNode" requests the backend received.
    QStringList removedExitNodes()
    {
        QStringList ids;
        for (const auto &r : backend.requests())
            if (r["function"] == "removeExitNode")
                ids << QString::fromStdString(r["request"]["exitNodeDeviceID"].get<std::string>());
        return ids;
    }

    // Another device uses an exit node listed before this device's own: the hard stop must leave
    // this device's exit node, whether the network records it or only the device list shows it.
    void hardStopWithAnotherExitNodeListedFirst(bool recorded)
    {
        const QString other = addExitNode();
        ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(other, addDevice())));
        const QString mine = addExitNode("198.51.100.8");
        startUsing(mine);
        ASSERT_EQ(exitNodesInUse(), (QStringList{other, mine}));
        ASSERT_EQ(AppState::userCurrentNetwork->deviceIDExitNode.value_or(QString()), mine);
        if (!recorded)
            AppState::userCurrentNetwork->deviceIDExitNode.reset();

        EXPECT_TRUE(runTask(Utils::hardStopExitNode(true)));
        EXPECT_EQ(removedExitNodes(), QStringList{mine});
        EXPECT_EQ(exitNodesInUse(), QStringList{other});
        for (const auto &p : local()->peers)
            EXPECT_FALSE(Utils::isExitPeer(*p));
        ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
        EXPECT_FALSE(Utils::isDeviceUsingExitNode());
        EXPECT_EQ(exitNodesInUse(), QStringList{other});
    }

    BackendProcess backend;
    zelvo::test::VirtualScheduler clock;
    FakePingRunner ping;
    std::shared_ptr<FakeVpnChannel> channel;
    QObject observer;
    int syncPosts = 0;
    QString networkID;
    QString exitID;
    QString exitKey;
};

TEST_F(ExitNodeFlows, UsingAnExitNodeAddsItsPeerRestartsAndConfirmsThePublicIp)
{
    ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(exitID)));
    // The network page's refresh: the backend no longer lists the exit node as mesh peer.
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    backend.clearLog();

    const qint64 took = run(Utils::updateToShowUsingExitNode());

    // The backend now lists the exit node as exit node only: one mesh peer, then the exit peer.
    ASSERT_EQ(local()->peers.size(), 2);
    const auto exitPeer = local()->peers.last();
    EXPECT_EQ(exitPeer->publicKey, exitKey);
    EXPECT_EQ(exitPeer->allowedIPs, "0.0.0.0/0, ::/0");
    EXPECT_EQ(exitPeer->endpoint.value_or(QString()), kExitIp + ":51820");
    EXPECT_EQ(local()->interface->dns.value_or(QString()), "1.1.1.1, 8.8.8.8, 208.67.222.222, 223.5.5.5");
    EXPECT_EQ(AppState::userCurrentNetwork->deviceIDExitNode.value_or(QString()), exitID);

    // Reconciliation restart (1 s), then stop every tunnel and start with the exit peer (7 s).
    EXPECT_EQ(channel->methods(), (std::vector<QString>{"stopTunnel", "startTunnel", "stopTunnel", "startTunnel"}));
    const auto &last = channel->calls.back().arguments.get<engine::EncodableMap>();
    const QString text = QString::fromStdString(last.find("config")->get<std::string>());
    EXPECT_TRUE(text.contains("AllowedIPs = 0.0.0.0/0, ::/0\nPersistentKeepalive = 25\n\n"));
    EXPECT_TRUE(text.endsWith("PersistentKeepalive = 25\n\n"));
    EXPECT_EQ(took, 8000);
    EXPECT_EQ(requests("getDevicePublicIP"), 1);
    EXPECT_EQ(syncPosts, 1);
    EXPECT_TRUE(ping.hosts.contains(kExitIp));

    // Next refresh with nothing changed: no restart, one read, one notice.
    channel->calls.clear();
    backend.clearLog();
    syncPosts = 0;
    EXPECT_EQ(run(Utils::updateToShowUsingExitNode()), 0);
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(requests("getDevicePublicIP"), 1);
    EXPECT_EQ(syncPosts, 1);
}

TEST_F(ExitNodeFlows, PublicIpThatNeverMatchesGivesFiveRereadsAndOneRestart)
{
    startUsingTheExitNode();
    backend.control({{"op", "override"}, {"function", "getDevicePublicIP"}, {"data", {{"publicIp", "203.0.113.99"}}},
                     {"times", -1}});
    const qint64 took = run(Utils::updateToShowUsingExitNode());
    EXPECT_EQ(requests("getDevicePublicIP"), 6);
    EXPECT_EQ(syncPosts, 6);
    EXPECT_EQ(took, 5 * 2000 + 1000);
    EXPECT_EQ(channel->methods(), (std::vector<QString>{"stopTunnel", "startTunnel"}));
}

TEST_F(ExitNodeFlows, StoppingTheExitNodeRemovesItsPeerAndKeepsTheMesh)
{
    local()->interface->dns = QStringLiteral("10.64.0.53");
    startUsingTheExitNode();
    ASSERT_EQ(local()->interface->dns.value_or(QString()), "1.1.1.1, 8.8.8.8, 208.67.222.222, 223.5.5.5");
    ASSERT_TRUE(runTask(ApiCaller::shared().stopExitNode(exitID)));
    run(Utils::updateToShowUsingExitNode());
    EXPECT_FALSE(AppState::userCurrentNetwork->deviceIDExitNode.has_value());
    ASSERT_EQ(local()->peers.size(), 1);
    EXPECT_FALSE(Utils::isExitPeer(*local()->peers[0]));
    // The mesh's own DNS list is back, also in the text the tunnel started with.
    EXPECT_EQ(local()->interface->dns.value_or(QString()), "10.64.0.53");
    EXPECT_EQ(channel->methods(), (std::vector<QString>{"stopTunnel", "startTunnel"}));
    const auto &started = channel->calls.back().arguments.get<engine::EncodableMap>();
    EXPECT_TRUE(QString::fromStdString(started.find("config")->get<std::string>()).contains("\nDNS = 10.64.0.53\n"));
    EXPECT_EQ(syncPosts, 1);
    EXPECT_FALSE(Utils::isDeviceUsingExitNode());
    // The next refresh makes the exit node a mesh peer again.
    run(Utils::checkToUpdateWGConfig());
    QStringList keys;
    for (const auto &p : local()->peers)
        keys << p->publicKey;
    EXPECT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys.contains(exitKey));
}

TEST_F(ExitNodeFlows, EighthFailedLookupInARowHardStops)
{
    startUsingTheExitNode();
    const QString internet = zelvo::settings().internetCheckHost;
    int failing = 8 + 2; // eight lookups, then two rounds of the hard stop
    ping.answers = [&](const QString &host) { return host != internet || failing-- <= 0; };
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(runTask(Utils::getDeviceThisDeviceIsUsingAsExitNode()), nullptr);
        EXPECT_EQ(Utils::exitNodeFetchFailures, i);
    }
    EXPECT_EQ(requests("removeExitNode"), 0);
    const qsizetype before = local()->peers.size();

    const qint64 start = clock.elapsedMs();
    EXPECT_EQ(runTask(Utils::getDeviceThisDeviceIsUsingAsExitNode()), nullptr);
    EXPECT_EQ(Utils::exitNodeFetchFailures, 0);
    EXPECT_EQ(clock.elapsedMs() - start, 2 * 500);
    EXPECT_EQ(requests("removeExitNode"), 1);
    EXPECT_EQ(requests("listNetworkGroups"), 0);
    // Only the exit peer went, in every round, and the exit DNS list with it (the mesh has none).
    EXPECT_EQ(local()->peers.size(), before - 1);
    EXPECT_EQ(local()->interface->dns.value_or(QString()), QString());
    for (const auto &p : local()->peers)
        EXPECT_FALSE(Utils::isExitPeer(*p));
    // The backend no longer has this device on the exit node.
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    EXPECT_FALSE(Utils::isDeviceUsingExitNode());
}

// The exit node is known only from the device list, and the internet comes back late: the retries
// must still tell the backend about that exit node and leave other exit nodes in the list.
TEST_F(ExitNodeFlows, HardStopRetriesKeepTheExitNodeFoundFirst)
{
    startUsingTheExitNode();
    // A second exit node in use by another device, after ours in the list.
    const Json other = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()},
                                        {"exitNode", true}, {"broadcastedAsExitNode", true}});
    const QString otherID = QString::fromStdString(other["device"]["deviceID"].get<std::string>());
    const Json user = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()}});
    ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(
        otherID, QString::fromStdString(user["device"]["deviceID"].get<std::string>()))));
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    auto inUse = [] {
        QStringList ids;
        for (const auto &d : AppState::userDevices->devices)
            if (d->exitNode && d->exitNode->isInUse)
                ids << d->deviceID;
        return ids;
    };
    ASSERT_EQ(inUse(), (QStringList{exitID, otherID}));
    AppState::userCurrentNetwork->deviceIDExitNode.reset();
    backend.clearLog();

    const QString internet = zelvo::settings().internetCheckHost;
    int failing = 2;
    ping.answers = [&](const QString &host) { return host != internet || failing-- <= 0; };
    const qint64 start = clock.elapsedMs();
    EXPECT_TRUE(runTask(Utils::hardStopExitNode(true)));
    EXPECT_EQ(clock.elapsedMs() - start, 2 * 500);

    int sent = 0;
    for (const auto &r : backend.requests()) {
        if (r["function"] != "removeExitNode")
            continue;
        ++sent;
        EXPECT_EQ(r["request"]["exitNodeDeviceID"], exitID.toStdString());
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(inUse(), QStringList{otherID});
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    EXPECT_FALSE(Utils::isDeviceUsingExitNode());
}

// The exit-node update holds the configuration of the network it began for across its waits:
// once another network is current, it starts and stops nothing and records nothing, neither
// under the new network's name nor in its record.
TEST_F(ExitNodeFlows, ExitNodeUpdateAcrossASwitchTouchesNeitherTheTunnelNorTheRecordOfTheNewNetwork)
{
    const NetworkSetupResponsePtr other = runTask(ApiCaller::shared().createNetwork());
    ASSERT_TRUE(other && other->wgConfig);
    auto office = std::make_shared<ZelvoNetworkModel>();
    office->networkID = other->networkID;
    office->deviceID = other->deviceID;
    office->networkSetupResponse = other;
    ASSERT_TRUE(Utils::saveNetworkForNetworkID(*other->networkID, office));
    office = AppState::userNetworkMap->value(*other->networkID);
    const QString officeID = *other->networkID;
    const int officePeers = int(office->networkSetupResponse->wgConfig->peers.size());

    ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(exitID)));
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    // A public IP that never matches: the update would restart the tunnel at its end.
    backend.control({{"op", "override"}, {"function", "getDevicePublicIP"}, {"data", {{"publicIp", "203.0.113.99"}}},
                     {"times", -1}});
    // The user switches while the tunnel through the exit node comes up.
    std::size_t switchedAt = 0;
    channel->answer = [&](const FakeVpnChannel::Call &call) {
        if (call.method == "startTunnel" && !switchedAt && Utils::isExitPeer(*local()->peers.last())) {
            switchedAt = channel->calls.size();
            Utils::saveCurrentNetwork(office);
        }
        return engine::MethodReply::success(true);
    };
    const WgConfigModelPtr home = local();
    run(Utils::updateToShowUsingExitNode());

    ASSERT_GT(switchedAt, 0u);
    ASSERT_EQ(AppState::currentNetworkID(), officeID);
    EXPECT_EQ(channel->calls.size(), switchedAt) << "a tunnel call after the switch";
    EXPECT_EQ(requests("getDevicePublicIP"), 0);
    EXPECT_FALSE(office->deviceIDExitNode.has_value());
    EXPECT_EQ(int(office->networkSetupResponse->wgConfig->peers.size()), officePeers);
    EXPECT_TRUE(Utils::isExitPeer(*home->peers.last()));
    EXPECT_EQ(syncPosts, 0);
}

// An exit peer without an endpoint would take all traffic nowhere: an exit node with a public IP
// but no listen port is not used, whether or not an exit peer was in place, and the mesh stays.
TEST_F(ExitNodeFlows, AnExitNodeWithoutAListenPortIsNotUsedAndTheMeshTunnelStays)
{
    const QString portlessIp = QStringLiteral("198.51.100.9");
    const QString portless = addExitNode("198.51.100.9", "");
    const auto exitPeers = [] {
        int n = 0;
        for (const auto &p : local()->peers)
            n += Utils::isExitPeer(*p);
        return n;
    };
    const auto expectNotUsed = [&] {
        EXPECT_EQ(exitPeers(), 0);
        EXPECT_FALSE(AppState::userCurrentNetwork->deviceIDExitNode.has_value());
        EXPECT_EQ(requests("getDevicePublicIP"), 0);
        EXPECT_FALSE(ping.hosts.contains(portlessIp));
    };

    // Nothing in place: the tunnel is left as it is.
    ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(portless)));
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    const DevicePtr listed = *std::find_if(AppState::userDevices->devices.begin(), AppState::userDevices->devices.end(),
                                           [&](const DevicePtr &d) { return d->deviceID == portless; });
    ASSERT_TRUE(listed->exitNode && Utils::isServedBy(*listed));
    EXPECT_FALSE(listed->exitNode->listenPort.has_value());
    EXPECT_FALSE(Utils::hasExitEndpoint(*listed));
    backend.clearLog();
    run(Utils::updateToShowUsingExitNode());
    expectNotUsed();
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(syncPosts, 0);

    // An exit node with an endpoint in use, then the one without: its exit peer goes and the
    // tunnel comes back with the mesh only.
    startUsingTheExitNode();
    ASSERT_TRUE(runTask(ApiCaller::shared().useExitNode(portless)));
    ASSERT_TRUE(runTask(ApiCaller::shared().listGroups()));
    backend.clearLog();
    run(Utils::updateToShowUsingExitNode());
    expectNotUsed();
    EXPECT_EQ(local()->interface->dns.value_or(QString()), QString());
    ASSERT_FALSE(channel->calls.empty());
    EXPECT_EQ(channel->calls.back().method, "startTunnel");
    const auto &started = channel->calls.back().arguments.get<engine::EncodableMap>();
    const QString text = QString::fromStdString(started.find("config")->get<std::string>());
    EXPECT_FALSE(text.contains("0.0.0.0/0")) << text.toStdString();
    EXPECT_TRUE(text.contains(exitKey)) << "the exit node with an endpoint is a mesh peer again";
}

TEST_F(ExitNodeFlows, HardStopRemovesThisDevicesRecordedExitNodeNotTheFirstInUse)
{
    hardStopWithAnotherExitNodeListedFirst(true);
}

TEST_F(ExitNodeFlows, HardStopFindsThisDevicesExitNodeNotTheFirstInUse)
{
    hardStopWithAnotherExitNodeListedFirst(false);
}

} // namespace
