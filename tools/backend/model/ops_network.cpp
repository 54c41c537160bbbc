// Networks, hubs and their devices.
#include "model/backend_model.h"
#include "model/request_fields.h"

#include <algorithm>

namespace zelvo::backend {

namespace {

// Thirty days in milliseconds (30·24·3600·1000 = 2,592,000,000), which needs 64 bits because it is
// larger than a 32-bit int can hold.
constexpr std::int64_t kPlanMs = 30LL * 24 * 3600 * 1000;

// A linear search; the id lists here are plain vectors.
bool contains(const std::vector<std::string> &list, const std::string &id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Keeps a device's hub memberships and the hubs' device lists in step.
void setMember(NetworkRec &net, DeviceRec &d, HubRec &hub, bool on)
{
    // Membership is judged only by the device's groupIDs, so a repeated call with the same flag
    // changes neither list. Adding or removing always touches both the device and the hub
    // together.
    if (on && !contains(d.groupIDs, hub.groupID)) {
        d.groupIDs.push_back(hub.groupID);
        hub.devices.push_back(d.deviceID);
    } else if (!on && contains(d.groupIDs, hub.groupID)) {
        std::erase(d.groupIDs, hub.groupID);
        std::erase(hub.devices, d.deviceID);
    }
}

// The same two-sided bookkeeping as setMember. On the hub side, the device's id is the key in
// hub.admins.
void setHubAdmin(DeviceRec &d, HubRec &hub, bool on)
{
    if (on && !contains(d.groupAdminIDs, hub.groupID)) {
        d.groupAdminIDs.push_back(hub.groupID);
        hub.admins[d.deviceID] = true;
    } else if (!on && contains(d.groupAdminIDs, hub.groupID)) {
        std::erase(d.groupAdminIDs, hub.groupID);
        hub.admins.erase(d.deviceID);
    }
}

} // namespace

// Builds a network with a random id and a plan that expires 30 days after creation. It starts with
// one "Main hub" whose admins map holds the owner's user id. The new record is appended to
// m_networks, and the returned reference points at that stored element.
NetworkRec &BackendModel::newNetwork(const std::string &name, const std::string &ownerID)
{
    const std::int64_t t = now();
    NetworkRec net;
    net.networkID = "net_" + randomAlnum(20);
    // An empty name falls back to the default network name.
    net.name = name.empty() ? std::string("myZelvoNetwork") : name;
    net.ownerID = ownerID;
    net.prefix = newNetworkPrefix();
    net.createdAt = t;
    net.planExpiration = t + kPlanMs;
    HubRec hub;
    hub.groupID = "grp_" + randomAlnum(20);
    hub.name = "Main hub";
    hub.createdAt = hub.updatedAt = t;
    hub.admins[ownerID] = true;
    net.hubs.push_back(hub);
    m_networks.push_back(std::move(net));
    return m_networks.back();
}

// Creates a network for the caller and adds the calling device to it as Owner and network
// administrator.
Reply BackendModel::setupNetwork(const Json &rq, const Caller &c)
{
    if (c.userID.empty())
        return Reply::fail("user not found");
    const std::string deviceID = text(rq, "deviceID");
    std::string wg = optionalText(rq, "wgPubKey");
    std::string ed = optionalText(rq, "edPubKey");
    // Keys missing from the request fall back to those the caller registered at handshake. Only
    // the WireGuard key is required; the Ed25519 key may stay empty.
    if (wg.empty())
        wg = c.wgPubKey;
    if (ed.empty())
        ed = c.edPubKey;
    if (deviceID.empty() || wg.empty())
        throw RequestError("missing device id or keys");

    NetworkRec &stored = newNetwork(optionalText(rq, "networkName"), c.userID);

    DeviceRec d;
    d.deviceID = deviceID;
    d.userID = c.userID;
    d.deviceInfo = c.device.is_object() ? c.device.value("deviceInfo", Json(nullptr)) : Json(nullptr);
    d.edPubKey = ed;
    d.wgPubKey = wg;
    d.publicIp = c.remoteAddress;
    d.role = "Owner";
    d.isNetworkAdmin = true;
    // Only the id is kept and the record is looked up again afterwards, so no reference into the
    // device list is held across populateNetwork.
    const std::string ownerID = addDeviceRecord(stored, std::move(d), {}).deviceID;
    // A configured spec, when it is an object, fills in the new network after the owner device
    // exists.
    if (m_newNetworkSpec.is_object())
        populateNetwork(stored, m_newNetworkSpec);
    return Reply::ok(setupResponseJson(stored, *stored.device(ownerID), "Network created"));
}

// An unknown network or device is answered with found false rather than an error. A user may list
// through their own device; an administrator may list through any device.
Reply BackendModel::listNetworkGroups(const Json &rq, const Caller &c)
{
    const std::string networkID = text(rq, "networkID");
    const std::string deviceID = text(rq, "deviceID");
    NetworkRec *net = network(networkID);
    DeviceRec *me = net ? net->device(deviceID) : nullptr;
    if (!me)
        return Reply::ok(Json{{"found", false}, {"deviceID", deviceID}});
    const bool admin = isNetworkAdmin(*net, c.userID);
    if (me->userID != c.userID && !admin)
        throw RequestError("not a member of this network");
    // This is the step getDevicePublicIP waits for. When a user lists through their own device,
    // every exit node that has this device in exitPeers but not yet in exitPeersRouted gets it
    // added there. An administrator listing through someone else's device marks nothing.
    if (me->userID == c.userID)
        for (auto &d : net->devices)
            if (d.hasExitNode && std::find(d.exitPeers.begin(), d.exitPeers.end(), me->deviceID) != d.exitPeers.end()
                && std::find(d.exitPeersRouted.begin(), d.exitPeersRouted.end(), me->deviceID) == d.exitPeersRouted.end())
                d.exitPeersRouted.push_back(me->deviceID);

    // Hubs are keyed by groupID and their devices by id. Ids in hub.devices with no device record
    // are skipped. Only the record the listing is made through is flagged as the caller's own in
    // deviceJson.
    Json groups = Json::object();
    for (const auto &hub : net->hubs) {
        Json devices = Json::object();
        for (const auto &id : hub.devices)
            if (const DeviceRec *d = net->device(id))
                devices[id] = deviceJson(*net, *d, d == me);
        groups[hub.groupID] = Json{
            {"groupID", hub.groupID},   {"networkID", net->networkID}, {"groupName", hub.name},
            {"createdAt", hub.createdAt}, {"updatedAt", hub.updatedAt}, {"admins", hub.admins},
            {"devices", std::move(devices)},
        };
    }
    // isNetworkAdmin describes the user of the listed device, not the caller: it is true for the
    // network owner or a device flagged as administrator. A vpnStartedAt of 0 is reported as null.
    return Reply::ok(Json{
        {"found", true},
        {"deviceID", deviceID},
        {"isNetworkAdmin", net->ownerID == me->userID || me->isNetworkAdmin},
        {"networkData",
         {{"planExpiration", net->planExpiration},
          {"networkID", net->networkID},
          {"vpnStartedAt", net->vpnStartedAt ? Json(net->vpnStartedAt) : Json(nullptr)}}},
        {"groups", std::move(groups)},
    });
}

// Only administrators may edit. An empty or missing deviceName leaves the nickname unchanged, so a
// nickname cannot be cleared here.
Reply BackendModel::editDevice(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    DeviceRec *d = net.device(text(rq, "deviceID"));
    if (!d)
        throw RequestError("device not found");
    const std::string name = optionalText(rq, "deviceName");
    if (!name.empty())
        d->nickname = name;

    const std::int64_t t = now();
    const Json groups = rq.value("groupIDs", Json(nullptr));
    if (groups.is_object()) {
        // The map is the device's hubs, whole: a hub it does not name with true is left.
        for (HubRec &hub : net.hubs) {
            const auto listed = groups.find(hub.groupID);
            const bool on = listed != groups.end() && *listed == true;
            // A hub's updatedAt moves only when membership actually changes. For example, with
            // hubs A and B, a device in A, and the map {"B": true}, both A and B are stamped. The
            // fallback re-add to the first hub below stamps nothing.
            if (on != contains(d->groupIDs, hub.groupID))
                hub.updatedAt = t;
            setMember(net, *d, hub, on);
        }
        if (d->groupIDs.empty() && !net.hubs.empty()) // a device without a hub would not be listed
            setMember(net, *d, net.hubs.front(), true);
    }
    // Unlike groupIDs, this map is partial: only hubs it names change, and ids of unknown hubs are
    // ignored. Any value other than true removes administrator status.
    const Json admins = rq.value("groupAdminIDs", Json(nullptr));
    if (admins.is_object())
        for (const auto &[id, on] : admins.items())
            if (HubRec *hub = net.hub(id))
                setHubAdmin(*d, *hub, on == true);

    // The owner's own Owner device keeps its administrator status whatever the request says. flag
    // throws if shouldBeAdmin is present but not a boolean.
    const bool ownerDevice = d->userID == net.ownerID && d->role == "Owner";
    if (!ownerDevice && rq.contains("shouldBeAdmin")) {
        const bool admin = flag(rq, "shouldBeAdmin");
        // The role and certificate are reissued only when the flag really changes, so repeating a
        // request leaves the certificate alone.
        if (admin != d->isNetworkAdmin) {
            d->isNetworkAdmin = admin;
            d->role = admin ? "Admin" : "Device";
            d->cert = issueCertificate(net, *d);
        }
    }
    return Reply::ok(Json{{"deviceID", d->deviceID}, {"updated", true}});
}

// Creates a hub. Only entries set to true in the admins map are kept; if none remain, the caller's
// user id becomes the sole admin.
Reply BackendModel::createGroupForNetwork(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    HubRec hub;
    hub.name = text(rq, "groupName");
    if (hub.name.empty())
        throw RequestError("hub name is empty");
    hub.groupID = "grp_" + randomAlnum(20);
    hub.createdAt = hub.updatedAt = now();
    const Json admins = rq.value("admins", Json(nullptr));
    if (admins.is_object())
        for (const auto &[id, on] : admins.items())
            if (on == true)
                hub.admins[id] = true;
    if (hub.admins.empty())
        hub.admins[c.userID] = true;
    // The hub is stored before devices join, so setMember updates the copy held in net.hubs rather
    // than the local one. For the devices map only the keys matter, and ids with no device record
    // are skipped.
    net.hubs.push_back(hub);
    HubRec &stored = net.hubs.back();
    const Json devices = rq.value("devices", Json(nullptr));
    if (devices.is_object())
        for (const auto &[id, _] : devices.items())
            if (DeviceRec *d = net.device(id))
                setMember(net, *d, stored, true);
    return Reply::ok(Json{{"groupID", stored.groupID}, {"groupName", stored.name}});
}

// Removal is refused while any device is still a member. Administrator references in the devices
// are removed before the hub itself.
Reply BackendModel::removeGroupFromNetwork(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    const std::string id = text(rq, "groupID");
    HubRec *hub = net.hub(id);
    if (!hub)
        throw RequestError("hub not found");
    if (!hub->devices.empty())
        throw RequestError("hub still has devices");
    for (auto &d : net.devices)
        std::erase(d.groupAdminIDs, id);
    std::erase_if(net.hubs, [&](const HubRec &h) { return h.groupID == id; });
    return Reply::ok(Json{{"removed", true}, {"groupID", id}});
}

// Network administrators, or a caller who passes ownsDevice for the id, may remove it.
Reply BackendModel::deviceRemove(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    const std::string id = text(rq, "deviceID");
    if (!isNetworkAdmin(net, c.userID) && !ownsDevice(net, id, c.userID))
        throw RequestError("not an administrator of this network");
    if (!net.device(id)) {
        // A private server that has not come up yet is removed by its announced device id.
        const auto before = m_servers.size();
        // startZelvoVPNServer returns the existing server of a network instead of creating
        // another. Dropping the entry from m_servers and resetting vpnStartedAt therefore lets a
        // new start go ahead.
        std::erase_if(m_servers, [&](const ServerRec &s) { return s.networkID == net.networkID && s.deviceID == id; });
        if (before == m_servers.size())
            throw RequestError("device not found");
        net.vpnStartedAt = 0;
        return Reply::ok(Json{{"removed", true}, {"deviceID", id}});
    }
    removeDeviceRecord(net, id);
    return Reply::ok(Json{{"removed", true}, {"deviceID", id}});
}

} // namespace zelvo::backend
