/*
 * Keeps this device's local WireGuard configuration in step with the backend's device list and
 * with the exit node that serves this device. Data moves from AppState (current network, its setup
 * response and the device list) into the local configuration's peers, address, port and DNS, after
 * which the tunnel restarts. Each long coroutine captures a NetworkGeneration at its start and
 * checks stillCurrent after awaits, so a network switch abandons the work.
 * updateToShowUsingExitNode reconciles first and then adds or drops the exit node's catch-all
 * peer. hardStopExitNode tears an exit node down and may call back into the update.
 */
#include "core/exit_nodes/exit_nodes.h"

#include "core/state/app_state.h"
#include "core/reachability/reachability.h"
#include "core/tunnels/vpn_manager.h"
#include "core/tunnels/wg_config_text.h"
#include "core/network/api_caller.h"
#include "core/events/app_notification_center.h"
#include "core/events/file_logger.h"
#include "core/base/scheduler.h"
#include "core/state/network_generation.h"

#include <QStringList>

namespace Utils {

// Counts lookups in a row that found no internet. A reachable lookup resets it to 0. The eighth
// failure in a row resets it and hard-stops the exit node.
int exitNodeFetchFailures = 0;

namespace {

using zelvo::NetworkGeneration;

// The local configuration of the network the operation began for.
WgConfigModelPtr localConfig(const NetworkGeneration &generation)
{
    // Reads the generation's network rather than the current one, so a stale operation can only
    // touch the configuration it began with.
    const auto &network = generation.network();
    if (!network || !network->networkSetupResponse)
        return nullptr;
    return network->networkSetupResponse->wgConfig;
}

// This device's id in the exit-node lookups: the setup response's.
std::optional<QString> setupDeviceID()
{
    // Unlike localConfig, this reads the network current at call time.
    const auto &network = AppState::userCurrentNetwork;
    if (!network || !network->networkSetupResponse || network->networkSetupResponse->deviceID.isEmpty())
        return std::nullopt;
    return network->networkSetupResponse->deviceID;
}

// Lookups need a current network with a setup response and a known user id.
bool canLookUp() { return AppState::userCurrentNetwork && AppState::userCurrentNetwork->networkSetupResponse && AppState::userID; }

QList<DevicePtr> devices()
{
    return AppState::userDevices ? AppState::userDevices->devices : QList<DevicePtr>();
}

// The first device of the list that fits; null when none does.
template <typename Fits>
DevicePtr findDevice(Fits fits)
{
    for (const auto &device : devices()) {
        if (device && fits(*device))
            return device;
    }
    return nullptr;
}

bool serves(const Device &device, const QString &deviceID)
{
    // An exit node serves a device only while it is in use and its peers include the device's id.
    return device.exitNode && device.exitNode->isInUse && device.exitNode->peers
           && device.exitNode->peers->contains(deviceID);
}

// The interface's DNS list from before an exit node's list replaced it, with the configuration
// it belongs to.
struct MeshDns {
    std::weak_ptr<WgConfigModel> config;
    std::optional<QString> dns;
};

std::optional<MeshDns> &savedMeshDns()
{
    // One slot for the whole process: saving for another configuration overwrites the earlier
    // save.
    static std::optional<MeshDns> saved;
    return saved;
}

bool hasExitDns(const WgConfigModel &config)
{
    return config.interface && config.interface->dns == QString::fromLatin1(kExitNodeDns);
}

void useExitDns(const WgConfigModelPtr &config)
{
    // Saving only when the exit list is not yet in place keeps a second call from recording the
    // exit list as the mesh's own.
    if (!hasExitDns(*config))
        savedMeshDns() = MeshDns{config, config->interface->dns};
    config->interface->dns = QString::fromLatin1(kExitNodeDns);
}

// Puts the mesh's own DNS list back in place of the exit node's: the one saved when the exit
// node's went in, else (the configuration was reloaded since) the one the backend's record of
// this device holds.
void restoreMeshDns(WgConfigModel &config)
{
    if (!hasExitDns(config))
        return;
    auto &saved = savedMeshDns();
    // The weak pointer matches only the very object saved; a reloaded configuration falls to the
    // backend's record.
    if (saved && saved->config.lock().get() == &config) {
        config.interface->dns = saved->dns;
    } else {
        const std::optional<QString> thisID = AppState::currentDeviceID();
        const DevicePtr record =
            thisID ? findDevice([&](const Device &device) { return device.deviceID == *thisID; }) : nullptr;
        const bool known = record && record->wgConfig && record->wgConfig->interface;
        // When no record with an interface exists, the DNS becomes absent rather than keeping the
        // exit node's list.
        config.interface->dns = known ? record->wgConfig->interface->dns : std::nullopt;
    }
    saved.reset();
}

// Drops the peers that route everything, and their DNS list; whether there were any.
bool dropExitPeers(WgConfigModel &config)
{
    // When no exit peer was removed, the DNS is left untouched.
    if (config.peers.removeIf([](const WgPeerModelPtr &p) { return p && isExitPeer(*p); }) == 0)
        return false;
    restoreMeshDns(config);
    return true;
}

void postSyncAll() { AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll)); }

// The peer through which all traffic leaves via the exit node.
WgPeerModelPtr exitPeerFor(const Device &exitNode)
{
    auto peer = std::make_shared<WgPeerModel>();
    peer->publicKey = exitNode.wgPubKey.value_or(QString());
    // Without a valid public IP and port the peer gets no endpoint; callers check hasExitEndpoint
    // before using this.
    if (hasExitEndpoint(exitNode))
        peer->endpoint = zelvo::wgtext::joinEndpoint(*exitNode.exitNode->publicIp, *exitNode.exitNode->listenPort);
    peer->allowedIPs = QString::fromLatin1(kExitNodeAllowedIPs);
    return peer;
}

} // namespace

QString normalizeCsv(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QLatin1Char(','));
}

QString peerKey(const WgPeerModel &peer)
{
    return peer.publicKey + QLatin1Char('|') + peer.allowedIPs + QLatin1Char('|')
           + (peer.endpoint ? *peer.endpoint : QStringLiteral("null"));
}

QString peersSignature(const QList<WgPeerModelPtr> &peers)
{
    QStringList keys;
    for (const auto &peer : peers)
        keys << (peer ? peerKey(*peer) : QStringLiteral("null"));
    // The signature keeps list order, so the same peers in another order compare as different.
    return keys.join(QStringLiteral("||"));
}

// A substring test: any allowed-IPs list that contains the IPv4 default route counts, with or
// without other ranges.
bool isExitPeer(const WgPeerModel &peer) { return peer.allowedIPs.contains(QStringLiteral("0.0.0.0/0")); }

bool hasExitEndpoint(const Device &device)
{
    const auto &part = device.exitNode;
    if (!part || !part->publicIp || part->publicIp->trimmed().isEmpty() || !part->listenPort)
        return false;
    bool number = false;
    // Example: " 51820 " is accepted; "0", "70000" or "abc" are not.
    const int port = part->listenPort->trimmed().toInt(&number);
    return number && port >= 1 && port <= 65535;
}

QCoro::Task<> checkToUpdateWGConfig()
{
    const NetworkGeneration generation = NetworkGeneration::current();
    const WgConfigModelPtr local = localConfig(generation);
    // This device's id in the reconciliation: the stored network's.
    const std::optional<QString> thisID = AppState::currentDeviceID();
    // Without a local configuration or a stored device id there is nothing to reconcile, and every
    // tunnel is stopped.
    if (!local || !thisID) {
        co_await stopAllTunnels();
        co_return;
    }
    // Before the first listing nothing says this device left the network: a tunnel that is up
    // stays up (and a recorded exit node in use) until a list without this device says so.
    if (!AppState::userDevices)
        co_return;
    const DevicePtr record = findDevice([&](const Device &device) { return device.deviceID == *thisID; });
    // A device list without this device means it left the network, so the exit node is stopped
    // without a follow-up update.
    if (!record) {
        co_await hardStopExitNode(true);
        co_return;
    }
    const WgConfigModelPtr backend = record->wgConfig;
    // A backend record with no peers is not applied, so the local peers are never wiped by it.
    if (!backend || backend->peers.isEmpty())
        co_return;

    if (!local->interface)
        local->interface = std::make_shared<WgInterfaceModel>();
    const QString backendAddress = backend->interface ? backend->interface->address : QString();
    const QString normalizedAddress = normalizeCsv(backendAddress);
    // An empty backend address is ignored, and both sides are normalised before comparing.
    const bool addressChanged = !normalizedAddress.isEmpty() && normalizedAddress != normalizeCsv(local->interface->address);
    const qint64 backendPort = backend->interface ? backend->interface->listenPort : 0;
    // A missing or zero backend port is ignored.
    const bool portChanged = backendPort >= 1 && backendPort != local->interface->listenPort;

    QList<WgPeerModelPtr> meshPeers;
    WgPeerModelPtr exitPeer;
    // Only the first exit peer is kept; further exit peers are lost when the list is rebuilt
    // below.
    for (const auto &peer : local->peers) {
        if (!peer)
            continue;
        if (!isExitPeer(*peer))
            meshPeers << peer;
        else if (!exitPeer)
            exitPeer = peer;
    }
    // Only mesh peers take part in the comparison, so a local exit peer alone never causes a
    // restart.
    const bool peersChanged = peersSignature(backend->peers) != peersSignature(meshPeers);
    if (!peersChanged && !addressChanged && !portChanged)
        co_return;

    // Copies: the local configuration never edits the device list's records.
    QList<WgPeerModelPtr> peers;
    for (const auto &peer : backend->peers) {
        if (peer)
            peers << std::make_shared<WgPeerModel>(*peer);
    }
    // The kept exit peer goes last, after the backend's peers.
    if (exitPeer)
        peers << exitPeer;
    local->peers = peers;
    if (addressChanged)
        local->interface->address = backendAddress;
    if (portChanged)
        local->interface->listenPort = backendPort;

    const std::optional<QString> networkID = generation.networkID();
    // The tunnel stops and waits a second before restarting, and the restart is skipped if the
    // network changed meanwhile.
    co_await stopTunnel(networkID);
    co_await zelvo::sleep(1000);
    if (!generation.stillCurrent("the reconciliation"))
        co_return;
    co_await startTunnelWithConfig(local, networkID);
}

QCoro::Task<> updateToShowUsingExitNode()
{
    const NetworkGeneration generation = NetworkGeneration::current();
    const std::optional<QString> networkID = generation.networkID();
    const char *const what = "the exit-node update";
    co_await checkToUpdateWGConfig();
    if (!generation.stillCurrent(what))
        co_return;
    const DevicePtr exitNode = co_await getDeviceThisDeviceIsUsingAsExitNode();
    if (!generation.stillCurrent(what))
        co_return;
    const WgConfigModelPtr local = localConfig(generation);

    // An exit peer without an endpoint would take all traffic nowhere: such an exit node is
    // not used, as when there is none.
    const bool usable = exitNode && hasExitEndpoint(*exitNode);
    // An exit node exists but has no usable endpoint.
    if (exitNode && !usable)
        debugLog(QStringLiteral("Exit node not used: it has no public IP and listen port"));
    if (!usable || !local) {
        // The tunnel restarts only when exit peers were actually removed.
        if (local && dropExitPeers(*local)) {
            co_await stopAllTunnels();
            if (!generation.stillCurrent(what))
                co_return;
            co_await startTunnelWithConfig(local, networkID);
            if (!generation.stillCurrent(what))
                co_return;
        }
        const auto network = generation.network();
        // The recorded exit node is cleared, and sync is posted, only when one was recorded.
        if (!network || !network->deviceIDExitNode)
            co_return;
        network->deviceIDExitNode.reset();
        postSyncAll();
        co_return;
    }

    const std::optional<QString> key = exitNode->wgPubKey;
    const ExitNodePtr part = exitNode->exitNode;
    // usable implies hasExitEndpoint, so part and its public IP are present here.
    const QString ip = *part->publicIp;
    bool alreadyPeer = false;
    // An exit peer is recognised by the exit node's public key.
    for (const auto &peer : local->peers)
        alreadyPeer = alreadyPeer || (peer && key && peer->publicKey == *key);
    // The peer is added only when the exit node is in use and not yet a peer. Otherwise the steps
    // below just verify the route.
    if (key && part && part->isInUse && !alreadyPeer) {
        local->peers << exitPeerFor(*exitNode);
        if (!local->interface)
            local->interface = std::make_shared<WgInterfaceModel>();
        useExitDns(local);
        co_await stopAllTunnels();
        if (!generation.stillCurrent(what))
            co_return;
        // The exit node's IP is pinged before the tunnel starts, and the tunnel is then given
        // seven seconds to settle.
        co_await callPing(ip);
        if (!generation.stillCurrent(what))
            co_return;
        co_await startTunnelWithConfig(local, networkID);
        co_await zelvo::sleep(7000);
        if (!generation.stillCurrent(what))
            co_return;
    }

    co_await callPing(ip);
    if (!generation.stillCurrent(what))
        co_return;
    std::optional<QString> publicIp = co_await ApiCaller::shared().getDevicePublicIP();
    // Up to five rereads follow the first read. Each rereads, waits two seconds and posts sync,
    // and the loop stops once the public IP seen equals the exit node's. A match on the first read
    // means no reread.
    for (int reread = 0; reread < 5 && publicIp != ip; ++reread) {
        if (!generation.stillCurrent(what))
            co_return;
        publicIp = co_await ApiCaller::shared().getDevicePublicIP();
        co_await zelvo::sleep(2000);
        if (!generation.stillCurrent(what))
            co_return;
        postSyncAll();
    }
    // Still no match after the rereads, so the tunnel restarts once with the same configuration.
    if (publicIp != ip) {
        co_await stopTunnel(networkID);
        co_await zelvo::sleep(1000);
        if (!generation.stillCurrent(what))
            co_return;
        co_await startTunnelWithConfig(local, networkID);
    }
    // Recorded in the network the update began for, and only while it is current.
    if (!generation.stillCurrent(what))
        co_return;
    // Recorded even when the public IP never matched.
    if (const auto network = generation.network())
        network->deviceIDExitNode = exitNode->deviceID;
    postSyncAll();
}

QCoro::Task<DevicePtr> getDeviceThisDeviceIsUsingAsExitNode(std::optional<QString> deviceIDtoCheck)
{
    // An explicit id takes precedence over the setup response's.
    const std::optional<QString> id = deviceIDtoCheck ? deviceIDtoCheck : setupDeviceID();
    if (!canLookUp() || !id)
        co_return DevicePtr();
    const NetworkGeneration generation = NetworkGeneration::current();
    const char *const what = "the exit-node lookup";

    bool reachable = false;
    try {
        // Only after a successful reachability ping is the device list refreshed, so the search
        // below sees the latest exit-node records.
        reachable = co_await pingApple();
        if (!generation.stillCurrent(what))
            co_return DevicePtr();
        if (reachable) {
            exitNodeFetchFailures = 0;
            co_await ApiCaller::shared().listGroups();
            if (!generation.stillCurrent(what))
                co_return DevicePtr();
        }
    } catch (const std::exception &e) {
        // An exception counts as unreachable and adds to the failure count.
        debugLog(QStringLiteral("Exit-node lookup failed: ") + QString::fromUtf8(e.what()));
        reachable = false;
    }
    if (!reachable) {
        if (++exitNodeFetchFailures > 7) {
            exitNodeFetchFailures = 0;
            co_await hardStopExitNode(true);
        }
        co_return DevicePtr();
    }

    // Returns the first listed device serving the id, or null.
    co_return findDevice([&](const Device &device) { return serves(device, *id); });
}

QCoro::Task<bool> hardStopExitNode(bool doNotUpdateExitNode)
{
    // Returns true when there was nothing to stop or the stop was requested. It returns false when
    // abandoned, given up, or the request failed.
    const NetworkGeneration generation = NetworkGeneration::current();
    const char *const what = "the exit node's hard stop";
    // Only exit peers go: the mesh peers must survive every round.
    const auto dropLocalExitPeers = [&generation] {
        // A configuration of another network is never touched: localConfig follows the captured
        // generation.
        if (const WgConfigModelPtr local = localConfig(generation))
            dropExitPeers(*local);
    };

    co_await stopAllTunnels();
    if (!generation.stillCurrent(what))
        co_return false;
    const auto network = generation.network();
    // The recorded exit node is the default. A device found serving this device replaces it.
    std::optional<QString> exitNodeID = network ? network->deviceIDExitNode : std::nullopt;
    if (localConfig(generation)) {
        dropLocalExitPeers();
        // This device's exit node only: the one that serves this device's id. Another device's
        // exit node in use, earlier in the list, is none of this device's business.
        const std::optional<QString> thisID = setupDeviceID();
        // When this device's id is unknown, nothing is found or removed, and only the recorded id
        // is stopped.
        if (const auto list = AppState::userDevices; list && thisID) {
            for (qsizetype i = 0; i < list->devices.size(); ++i) {
                const auto &device = list->devices[i];
                if (device && serves(*device, *thisID)) {
                    exitNodeID = device->deviceID;
                    // The device is removed from the in-memory list, so lookups no longer find it
                    // until the next listing.
                    list->devices.removeAt(i);
                    break;
                }
            }
        }
    }
    if (!exitNodeID)
        co_return true;

    // The exit node is chosen once: its device has left the list, so walking it again would pick
    // another exit node or none. The rounds waiting for the internet only stop the tunnels again.
    for (int attempt = 1; !co_await pingApple(); ++attempt) {
        if (!generation.stillCurrent(what))
            co_return false;
        // The ping runs each round, and the give-up happens at the kHardStopAttempts-th failed
        // ping. Before that, each round waits 500 ms, stops the tunnels and drops exit peers
        // again.
        if (attempt >= kHardStopAttempts) {
            debugLog(QStringLiteral("Hard stop of the exit node given up: no internet"));
            co_return false;
        }
        co_await zelvo::sleep(500);
        if (!generation.stillCurrent(what))
            co_return false;
        co_await stopAllTunnels();
        if (!generation.stillCurrent(what))
            co_return false;
        dropLocalExitPeers();
    }
    if (!generation.stillCurrent(what))
        co_return false;
    // Kept out of the co_await expression: g++ 12 mishandles temporaries there.
    const QString stopped = *exitNodeID;
    // The stop request carries the exit node's device id.
    const bool stopRequested = co_await ApiCaller::shared().stopExitNode(stopped);
    if (!stopRequested)
        co_return false;
    // Callers inside the exit-node lookup pass true, so this never re-enters the update from
    // within it.
    if (!doNotUpdateExitNode && generation.stillCurrent(what)) {
        co_await ApiCaller::shared().listGroups();
        if (generation.stillCurrent(what))
            co_await updateToShowUsingExitNode();
    }
    co_return true;
}

bool isDeviceUsingExitNode(std::optional<QString> deviceIDtoCheck)
{
    const std::optional<QString> id = deviceIDtoCheck ? deviceIDtoCheck : setupDeviceID();
    // True when any exit node lists the id among its peers.
    return id && devicesUsingAnExitNode().contains(*id);
}

QSet<QString> devicesUsingAnExitNode()
{
    QSet<QString> users;
    if (!canLookUp())
        return users;
    for (const auto &device : devices()) {
        // Unlike serves, this ignores isInUse: a peer of an exit node that is not in use still
        // counts.
        if (device && device->exitNode && device->exitNode->peers)
            for (const auto &[peerID, _] : *device->exitNode->peers)
                users.insert(peerID);
    }
    return users;
}

bool networkHasExitNode()
{
    if (!AppState::userCurrentNetwork || !AppState::userCurrentNetwork->networkSetupResponse)
        return false;
    // Any device with an exit-node part counts, in use or not.
    return findDevice([](const Device &device) { return device.exitNode != nullptr; }) != nullptr;
}

bool isServedBy(const Device &exitNode, std::optional<QString> deviceIDtoCheck)
{
    const std::optional<QString> id = deviceIDtoCheck ? deviceIDtoCheck : setupDeviceID();
    return id && serves(exitNode, *id);
}

QCoro::Task<DevicePtr> getVPNDevice()
{
    if (!canLookUp())
        co_return DevicePtr();
    const auto isVPN = [](const Device &device) { return device.isVPN; };
    // A VPN device already listed is returned without a network call. Otherwise the list is
    // refreshed once and searched again.
    if (const DevicePtr known = findDevice(isVPN))
        co_return known;
    const NetworkGeneration generation = NetworkGeneration::current();
    co_await ApiCaller::shared().listGroups();
    if (!generation.stillCurrent("the private server's lookup"))
        co_return DevicePtr();
    co_return findDevice(isVPN);
}

} // namespace Utils
