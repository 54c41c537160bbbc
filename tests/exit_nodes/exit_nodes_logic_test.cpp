// The reconciliation and the exit-node questions on in-memory state, with a fake tunnel channel
// and a fake ping tool, on virtual time.
#include "core/state/app_state.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/events/app_notification_center.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"
#include "tunnels/qt_printers.h"

#include <gtest/gtest.h>

using zelvo::test::FakePingRunner;
using zelvo::test::FakeVpnChannel;
using zelvo::test::runTask;

namespace {

// Builds a peer with only key, allowed IPs and endpoint set. A peer left without an endpoint is
// what peerKey writes with "null" in its last field.
WgPeerModelPtr peer(const QString &key, const QString &allowed, std::optional<QString> endpoint = std::nullopt)
{
    auto p = std::make_shared<WgPeerModel>();
    p->publicKey = key;
    p->allowedIPs = allowed;
    p->endpoint = endpoint;
    return p;
}

// Every config built here has the same private key and DNS, so the local and backend copies in
// these tests differ only in address, port and peers.
WgConfigModelPtr config(const QString &address, qint64 port, QList<WgPeerModelPtr> peers)
{
    auto c = std::make_shared<WgConfigModel>();
    c->interface = std::make_shared<WgInterfaceModel>();
    c->interface->privateKey = QStringLiteral("cHJpdg==");
    c->interface->address = address;
    c->interface->listenPort = port;
    c->interface->dns = QStringLiteral("10.8.0.1");
    c->peers = peers;
    return c;
}

// A bare device with only its ID set. Every other field keeps its default.
DevicePtr device(const QString &id)
{
    auto d = std::make_shared<Device>();
    d->deviceID = id;
    return d;
}

// Serves the listed devices as exit node.
DevicePtr exitNode(const QString &id, QStringList users, bool inUse = true)
{
    // Every exit node gets the public key "exitKey=", the same key the tests give the exit peer
    // they append to the local config.
    auto d = device(id);
    d->wgPubKey = QStringLiteral("exitKey=");
    d->exitNode = std::make_shared<ExitNode>();
    // A record with isInUse false still lists its users. The lookup test relies on this: such a
    // record is not returned as this device's exit node, yet the device still counts as using one.
    d->exitNode->isInUse = inUse;
    d->exitNode->publicIp = QStringLiteral("198.51.100.7");
    d->exitNode->listenPort = QStringLiteral("51820");
    OrderedMap<WgPeerModelPtr> peers;
    // Each listed ID becomes both the map key and the peer's public key. All of these peers share
    // the same allowed IPs.
    for (const QString &u : users)
        peers.insert(u, peer(u, "10.8.0.9/32"));
    d->exitNode->peers = peers;
    return d;
}

// Each test starts from cleared AppState with one network, "net1". Its local config holds mesh
// peers A= and B=, a fake tunnel channel is installed in WindowsVpnPlugin, and the clock runs on
// virtual time.
class ExitNodeLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState::resetAllFields();
        // The fetch-failure counter is reset here too, so a count left by an earlier test cannot
        // change this one.
        Utils::exitNodeFetchFailures = 0;
        AppState::userID = QStringLiteral("user");
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = QStringLiteral("net1");
        // Both this ID and the setup response's deviceID are "me", the same ID backendHolds gives
        // this device in the device list.
        network->deviceID = QStringLiteral("me");
        network->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
        network->networkSetupResponse->deviceID = QStringLiteral("me");
        // The local address has a space after the comma. This lets the first reconciliation test
        // give the backend the unspaced form and expect no change.
        network->networkSetupResponse->wgConfig = config("10.8.0.2/32, fd00::2/128", 51820, {meshA(), meshB()});
        AppState::userCurrentNetwork = network;
        // The network is both the current network and the map entry under its own ID.
        AppState::userNetworkMap->insert("net1", network);
        channel = std::make_shared<FakeVpnChannel>();
        // While the fake is installed, tunnel stops and starts land in channel->calls, and the
        // tests assert on their order.
        WindowsVpnPlugin::setChannel(channel);
        // Auto-advance lets awaited delays finish at once while elapsedMs still adds them up. The
        // tests use this to check waits, for example 1000 ms around a restart.
        clock.setAutoAdvance(true);
    }
    void TearDown() override
    {
        // The channel is unset before state is cleared, so no later test reaches this fixture's
        // fake.
        WindowsVpnPlugin::setChannel(nullptr);
        AppState::resetAllFields();
    }

    // Only A= has an endpoint. As a result, the signatures of A= and B= also differ in the
    // endpoint field.
    static WgPeerModelPtr meshA() { return peer("A=", "10.8.0.3/32", QStringLiteral("192.0.2.3:51820")); }
    static WgPeerModelPtr meshB() { return peer("B=", "10.8.0.4/32"); }
    // Returns the live local config rather than a snapshot, so changes made by the code under test
    // show up in the assertions.
    static WgConfigModelPtr local() { return AppState::userCurrentNetwork->networkSetupResponse->wgConfig; }

    // This device's record in the device list with the backend's configuration.
    static void backendHolds(WgConfigModelPtr backend, QList<DevicePtr> others = {})
    {
        // This device's record carries the backend's config, which reconciliation compares with
        // the local one.
        auto me = device("me");
        me->wgConfig = std::move(backend);
        AppState::userDevices = std::make_shared<DeviceList>();
        // The whole list is replaced, with "me" first and the others after, so no list from an
        // earlier call lingers.
        AppState::userDevices->devices = QList<DevicePtr>{me} + others;
    }

    QStringList keys() const
    {
        // Keys are listed in peer order, so a single comparison checks both which peers remain and
        // that the exit peer stays last.
        QStringList out;
        for (const auto &p : local()->peers)
            out << p->publicKey;
        return out;
    }

    // Delays awaited by the code under test advance this clock, not real time.
    zelvo::test::VirtualScheduler clock;
    // Tests set answers to decide whether a host is reachable, and read hosts to count the pings
    // sent.
    FakePingRunner ping;
    std::shared_ptr<FakeVpnChannel> channel;
};

TEST(ExitNodeText, NormalizeCsvAndPeerSignatures)
{
    // Blanks around entries and empty entries are dropped, so " , " yields the empty string.
    EXPECT_EQ(Utils::normalizeCsv("10.8.0.2/32, fd00::2/128"), "10.8.0.2/32,fd00::2/128");
    EXPECT_EQ(Utils::normalizeCsv("10.8.0.2/32,fd00::2/128,"), "10.8.0.2/32,fd00::2/128");
    EXPECT_EQ(Utils::normalizeCsv(" , "), "");
    // peerKey joins key, allowed IPs and endpoint with "|". peersSignature joins the peer keys
    // with "||" in list order.
    EXPECT_EQ(Utils::peerKey(*peer("K=", "10.8.0.3/32")), "K=|10.8.0.3/32|null");
    EXPECT_EQ(Utils::peersSignature({peer("K=", "a", QStringLiteral("e:1")), peer("L=", "b")}), "K=|a|e:1||L=|b|null");
}

TEST_F(ExitNodeLogic, SameRecordWithOtherAddressSpellingChangesNothing)
{
    // Port 0 from the backend never counts as a change either.
    backendHolds(config("10.8.0.2/32,fd00::2/128", 0, {meshA(), meshB()}));
    // The other spacing and port 0 both count as unchanged. So there is no tunnel call and no
    // wait, and the local spacing and port stay as they were.
    runTask(Utils::checkToUpdateWGConfig());
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_EQ(clock.elapsedMs(), 0);
    EXPECT_EQ(local()->interface->address, "10.8.0.2/32, fd00::2/128");
    EXPECT_EQ(local()->interface->listenPort, 51820);
}

TEST_F(ExitNodeLogic, ChangedMeshPeersKeepTheExitPeerLast)
{
    // An exit peer is appended after the mesh peers. The backend's config holds no exit peer.
    local()->peers << peer("exitKey=", Utils::kExitNodeAllowedIPs, QStringLiteral("198.51.100.7:51820"));
    // The backend drops A=, keeps B=, adds C= and moves both address and port.
    backendHolds(config("10.8.0.5/32", 51999, {meshB(), peer("C=", "10.8.0.6/32")}));
    runTask(Utils::checkToUpdateWGConfig());
    // The mesh part follows the backend's peers in its order, and the exit peer is carried over at
    // the end.
    EXPECT_EQ(keys(), (QStringList{"B=", "C=", "exitKey="}));
    EXPECT_EQ(local()->interface->address, "10.8.0.5/32");
    EXPECT_EQ(local()->interface->listenPort, 51999);
    EXPECT_EQ(local()->interface->privateKey.value_or(QString()), "cHJpdg==");
    EXPECT_EQ(local()->interface->dns.value_or(QString()), "10.8.0.1");
    // The change is applied as a stop followed by a start, and the whole run takes 1000 ms of
    // virtual time.
    EXPECT_EQ(channel->methods(), (std::vector<QString>{"stopTunnel", "startTunnel"}));
    EXPECT_EQ(clock.elapsedMs(), 1000);
}

TEST_F(ExitNodeLogic, RecordNotInUseIsNoLookupResultButStillUse)
{
    backendHolds(config("10.8.0.2/32", 51820, {meshA(), meshB()}), {exitNode("exit", {"me"}, false)});
    // A record not in use is no lookup result, even though it lists "me".
    EXPECT_EQ(runTask(Utils::getDeviceThisDeviceIsUsingAsExitNode()), nullptr);
    // Being listed among the peers is enough here. Asked about the ID "other", the same record
    // answers false.
    EXPECT_TRUE(Utils::isDeviceUsingExitNode());
    EXPECT_FALSE(Utils::isDeviceUsingExitNode(QStringLiteral("other")));
    EXPECT_TRUE(Utils::networkHasExitNode());
    AppState::userDevices.reset();
    // With no device list at all, the network is reported as having no exit node.
    EXPECT_FALSE(Utils::networkHasExitNode());
}

TEST_F(ExitNodeLogic, VpnDeviceIsTheFirstPrivateServer)
{
    auto server = device("vm");
    server->isVPN = true;
    // Only "vm" is marked isVPN. "x" comes before it and is skipped.
    backendHolds(config("10.8.0.2/32", 51820, {}), {device("x"), server});
    EXPECT_EQ(runTask(Utils::getVPNDevice()), server);
    AppState::userID.reset();
    // Without a user ID, the same list yields no VPN device.
    EXPECT_EQ(runTask(Utils::getVPNDevice()), nullptr);
}

// The retry used to drop "the last peer" on every round, eating the mesh peers one by one.
TEST_F(ExitNodeLogic, HardStopKeepsMeshPeersThroughItsRetriesAndGivesUp)
{
    AppState::userCurrentNetwork->deviceIDExitNode = QStringLiteral("exit");
    local()->peers << peer("exitKey=", Utils::kExitNodeAllowedIPs);
    // Every ping fails, so the hard stop runs through all its attempts and gives up.
    ping.answers = [](const QString &) { return false; };
    EXPECT_FALSE(runTask(Utils::hardStopExitNode(true)));
    EXPECT_EQ(keys(), (QStringList{"A=", "B="}));
    // There are 500 ms between attempts and none after the last. Traced with 3 attempts: 3 pings
    // and 2 × 500 = 1000 ms.
    EXPECT_EQ(clock.elapsedMs(), (Utils::kHardStopAttempts - 1) * 500);
    EXPECT_EQ(ping.hosts.size(), Utils::kHardStopAttempts);
}

// Arriving at the tabs before any listing used to stop the tunnel that had just come up (and
// the recorded exit node at the backend): no list yet says nothing about this device.
TEST_F(ExitNodeLogic, NoDeviceListYetLeavesTunnelAndExitNodeAlone)
{
    // backendHolds is not called, so AppState::userDevices stays unset.
    AppState::userCurrentNetwork->deviceIDExitNode = QStringLiteral("exit");
    runTask(Utils::checkToUpdateWGConfig());
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_TRUE(ping.hosts.isEmpty());
    EXPECT_EQ(AppState::userCurrentNetwork->deviceIDExitNode, QStringLiteral("exit"));

    // A list without this device still stops it.
    AppState::userCurrentNetwork->deviceIDExitNode.reset();
    AppState::userDevices = std::make_shared<DeviceList>();
    AppState::userDevices->devices = {device("other")};
    runTask(Utils::checkToUpdateWGConfig());
    // A list that exists but lacks "me" leads to a stop with no start after it.
    EXPECT_EQ(channel->methods(), std::vector<QString>{"stopTunnel"});
}

TEST_F(ExitNodeLogic, HardStopWithoutExitNodeOnlyStopsTunnels)
{
    // Only a mesh peer, and no exit node is recorded.
    local()->peers = {meshA()};
    // Succeeds at once: one stopTunnel, no ping, and the peer list untouched.
    EXPECT_TRUE(runTask(Utils::hardStopExitNode()));
    EXPECT_EQ(keys(), QStringList{"A="});
    EXPECT_EQ(channel->methods(), std::vector<QString>{"stopTunnel"});
    EXPECT_TRUE(ping.hosts.isEmpty());
}

TEST_F(ExitNodeLogic, NoExitNodeFoundRemovesTheExitPeerWithoutNotice)
{
    // The backend config equals the local mesh apart from spacing, and the device list names no
    // exit node for "me".
    backendHolds(config("10.8.0.2/32, fd00::2/128", 51820, {meshA(), meshB()}));
    local()->peers << peer("exitKey=", Utils::kExitNodeAllowedIPs);
    QObject observer;
    int posts = 0;
    // Counts syncAll notifications. The subscription is owned by observer, which lives until the
    // end of the test.
    AppNotificationCenter::subscribe(AppNotificationName::syncAll, &observer, [&](const QVariant &) { ++posts; });
    runTask(Utils::updateToShowUsingExitNode());
    // Runs any delayed work still queued before the checks, so a late notification would still be
    // counted.
    clock.runUntilIdle();
    EXPECT_EQ(keys(), (QStringList{"A=", "B="}));
    // Dropping the exit peer restarts the tunnel, stop then start, yet no syncAll is posted.
    EXPECT_EQ(channel->methods(), (std::vector<QString>{"stopTunnel", "startTunnel"}));
    EXPECT_EQ(posts, 0);
}

} // namespace
