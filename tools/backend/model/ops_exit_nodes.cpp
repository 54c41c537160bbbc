// Exit nodes: a device with an exit-node part serves the devices listed in its peers.
#include "model/backend_model.h"
#include "model/request_fields.h"

#include <algorithm>

namespace zelvo::backend {

// Attaches the device named by deviceID to the exit node named by exitNodeDeviceID by adding it to
// that device's exitPeers. Network administrators may pick any device whose hasExitNode is set.
// Other callers must pass ownsDevice for the attached device, and may only pick a VPN device or
// one that has been broadcast.
Reply BackendModel::useExitNode(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    const std::string userID = text(rq, "deviceID");
    const std::string exitID = text(rq, "exitNodeDeviceID");
    const bool admin = isNetworkAdmin(net, c.userID);
    if (!admin && !ownsDevice(net, userID, c.userID))
        throw RequestError("not an administrator of this network");
    DeviceRec *user = net.device(userID);
    DeviceRec *exit = net.device(exitID);
    if (!user || !exit)
        throw RequestError("device not found");
    // A device cannot serve as its own exit, and the target must be built as an exit node
    // (hasExitNode). Administrators are held to this rule too.
    if (user == exit || !exit->hasExitNode)
        throw RequestError("the device cannot serve as exit node");
    if (!admin && !exit->isVPN && !exit->broadcastedAsExitNode)
        throw RequestError("the device does not offer itself as exit node");
    // Dropping the device from every device's lists first keeps it attached to at most one exit
    // node. For example, if A is served by X and then asks for Y, A leaves both of X's lists and
    // lands only in Y's exitPeers.
    for (auto &d : net.devices) {
        std::erase(d.exitPeers, userID);
        std::erase(d.exitPeersRouted, userID);
    }
    // Only exitPeers is set here. The routed mark is added by listNetworkGroups when the device
    // lists its own configuration, so until then getDevicePublicIP still reports the device's own
    // address.
    exit->exitPeers.push_back(userID);
    return Reply::ok(Json{{"success", true}, {"deviceID", userID}, {"exitNodeDeviceID", exitID}});
}

// The attached device is not looked up, and erasing an id that is absent changes nothing. So the
// reply reports success even when the device was never among the exit's peers.
Reply BackendModel::removeExitNode(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    const std::string userID = text(rq, "deviceID");
    const std::string exitID = text(rq, "exitNodeDeviceID");
    if (!isNetworkAdmin(net, c.userID) && !ownsDevice(net, userID, c.userID))
        throw RequestError("not an administrator of this network");
    DeviceRec *exit = net.device(exitID);
    if (!exit)
        throw RequestError("device not found");
    std::erase(exit->exitPeers, userID);
    std::erase(exit->exitPeersRouted, userID);
    return Reply::ok(Json{{"success", true}, {"deviceID", userID}, {"exitNodeDeviceID", exitID}});
}

// Only administrators may broadcast. The flag is what lets non-administrators choose a non-VPN
// device in useExitNode.
Reply BackendModel::broadcastAsExitNode(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    DeviceRec *exit = net.device(text(rq, "exitNodeDeviceID"));
    if (!exit)
        throw RequestError("device not found");
    if (!exit->hasExitNode)
        throw RequestError("the device cannot serve as exit node");
    exit->broadcastedAsExitNode = true;
    return Reply::ok(Json{{"success", true}, {"exitNodeDeviceID", exit->deviceID}});
}

// Clearing the flag leaves devices already in exitPeers attached; it only stops non-administrators
// from choosing this device from now on. Unlike broadcasting, it does not check hasExitNode.
Reply BackendModel::stopBroadcastAsExitNode(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    DeviceRec *exit = net.device(text(rq, "exitNodeDeviceID"));
    if (!exit)
        throw RequestError("device not found");
    exit->broadcastedAsExitNode = false;
    return Reply::ok(Json{{"success", true}, {"exitNodeDeviceID", exit->deviceID}});
}

// Scans every network and returns the first device of the caller's user whose exit node, as found
// by exitNodeServing, has a public address and lists that device as routed. An empty caller user
// id never matches.
Reply BackendModel::getDevicePublicIP(const Json &, const Caller &c)
{
    // Traffic of a device that uses an exit node leaves with the exit node's address, once the
    // device has listed its configuration with the exit peer.
    for (const auto &net : m_networks)
        for (const auto &d : net.devices)
            if (!c.userID.empty() && d.userID == c.userID)
                if (const DeviceRec *exit = exitNodeServing(net, d.deviceID); exit && !exit->publicIp.empty()
                    && std::find(exit->exitPeersRouted.begin(), exit->exitPeersRouted.end(), d.deviceID) != exit->exitPeersRouted.end())
                    return Reply::ok(Json{{"publicIp", exit->publicIp}});
    // Without a routed exit, the caller's own remote address is reported, or null when it is
    // unknown.
    return Reply::ok(Json{{"publicIp", c.remoteAddress.empty() ? Json(nullptr) : Json(c.remoteAddress)}});
}

} // namespace zelvo::backend
