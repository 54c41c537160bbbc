#pragma once
// Exit nodes and the reconciliation of this device's WireGuard configuration with the backend's
// record of it: the exit peer is added or removed, the interface and mesh peers follow the
// backend, the tunnel is restarted when something changed, and the route through an exit node
// is confirmed by the device's public IP. The local configuration is the current network's
// setup response's, edited in place in memory.

#include "models/device.h"
#include "models/wg_config_model.h"

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Utils {

// The DNS servers of a configuration that routes everything through an exit node.
inline constexpr const char *kExitNodeDns = "1.1.1.1, 8.8.8.8, 208.67.222.222, 223.5.5.5";
inline constexpr const char *kExitNodeAllowedIPs = "0.0.0.0/0, ::/0";
// How often a hard stop checks the internet before it gives up.
inline constexpr int kHardStopAttempts = 20;

// Failed exit-node lookups in a row; the eighth stops the use of the exit node.
extern int exitNodeFetchFailures;

// Parts split at ",", trimmed, empty ones dropped, joined by ",".
QString normalizeCsv(const QString &text);
// Public key, allowed IPs and endpoint ("null" without one), joined by "|".
QString peerKey(const WgPeerModel &peer);
// The peer keys in order, joined by "||".
QString peersSignature(const QList<WgPeerModelPtr> &peers);
// A peer that routes everything: its allowed IPs hold "0.0.0.0/0".
bool isExitPeer(const WgPeerModel &peer);
// The exit node can be reached: it has a public IP and a listen port from 1 to 65535.
bool hasExitEndpoint(const Device &device);

// Brings the local configuration in line with the backend's record of this device and restarts
// the tunnel when the address, the listen port or the mesh peers changed.
QCoro::Task<> checkToUpdateWGConfig();
// Reconciles, then adds or removes the exit peer for the exit node the backend records for this
// device, confirms the route by the public IP and posts "syncAllNotification". An exit node
// without a public IP and listen port is not used: the mesh alone stays.
QCoro::Task<> updateToShowUsingExitNode();
// The device serving this device (or the given one) as exit node, after a fresh device list;
// null when there is none or the internet check fails.
QCoro::Task<DevicePtr> getDeviceThisDeviceIsUsingAsExitNode(std::optional<QString> deviceIDtoCheck = std::nullopt);
// Stops every tunnel, drops the exit peers and tells the backend this device no longer uses its
// exit node. False when the backend refuses or the internet stays unreachable.
QCoro::Task<bool> hardStopExitNode(bool doNotUpdateExitNode = false);
// Whether some exit node lists the device among its peers (in use or not).
bool isDeviceUsingExitNode(std::optional<QString> deviceIDtoCheck = std::nullopt);
// Every device that some exit node lists among its peers, for views that ask it of each device.
QSet<QString> devicesUsingAnExitNode();
bool networkHasExitNode();
// Whether the exit node is in use and serves this device (or the given one).
bool isServedBy(const Device &exitNode, std::optional<QString> deviceIDtoCheck = std::nullopt);
// The network's private VPN server, after a fresh device list when none is known.
QCoro::Task<DevicePtr> getVPNDevice();

} // namespace Utils
