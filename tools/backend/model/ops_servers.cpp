// Private VPN servers: a start answers the server at once; its device joins the network as an
// exit node when the server is up, after the configured delay.
#include "model/backend_model.h"
#include "model/request_fields.h"

#include <algorithm>
#include <set>

namespace zelvo::backend {

// updatedAt reports readyAt once the server is listed, and createdAt before that.
Json BackendModel::serverJson(const ServerRec &s) const
{
    return Json{
        {"command", "create"},    {"country", s.country},   {"createdAt", s.createdAt},
        {"deviceID", s.deviceID}, {"networkID", s.networkID}, {"publicIP", s.publicIP},
        {"region", s.region},     {"status", s.status},     {"updatedAt", s.listed ? s.readyAt : s.createdAt},
        {"vmID", s.vmID},         {"zone", s.zone},
    };
}

Reply BackendModel::getAllVMRegions(const Json &, const Caller &) { return Reply::ok(m_regions); }

// Administrators only. The starter must be a device of the network, and the region is matched by
// regionName among m_regions entries.
Reply BackendModel::startZelvoVPNServer(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    const std::string region = text(rq, "region");
    const std::string starter = text(rq, "deviceID");
    if (!net.device(starter))
        throw RequestError("device not found");
    const Json *regionRec = nullptr;
    for (const auto &[_, r] : m_regions.items())
        if (r.is_object() && r.value("regionName", std::string()) == region)
            regionRec = &r;
    if (!regionRec)
        throw RequestError("unknown region");

    // The cert must at least look like an envelope. It is opened only when an opener is
    // configured. Its networkID must then match the request, and its ownerID must match the
    // caller's user id.
    const Json &cert = field(rq, "cert");
    if (!cert.is_object() || !cert.contains("password") || !cert.contains("payload"))
        throw RequestError("cert is not a sealed envelope");
    Json opened = nullptr;
    if (m_options.openEnvelope) {
        auto inner = m_options.openEnvelope(cert, c);
        if (!inner || !inner->is_object())
            throw RequestError("cannot open cert");
        if (inner->value("networkID", Json(nullptr)) != Json(net.networkID)
            || inner->value("ownerID", Json(nullptr)) != Json(c.userID))
            throw RequestError("cert does not match the request");
        opened = *inner;
    }
    // The opened cert, or null when no opener is configured, is recorded on the latest entry of
    // m_requests.
    m_requests.back()["openedCert"] = opened;

    // A network has at most one server. A repeated start returns the existing one, but only after
    // the cert checks above pass.
    for (const auto &s : m_servers)
        if (s.networkID == net.networkID)
            return Reply::ok(serverJson(s));

    // Addresses run from base.1 to base.254 and are unique across all networks. For example, if
    // base.1 and base.2 are taken, the server gets base.3. Once all 254 are used, starts fail.
    std::set<std::string> used;
    for (const auto &s : m_servers)
        used.insert(s.publicIP);
    ServerRec s;
    for (int i = 1; i < 255 && s.publicIP.empty(); ++i) {
        std::string ip = m_options.serverAddressBase + "." + std::to_string(i);
        if (!used.count(ip))
            s.publicIP = ip;
    }
    if (s.publicIP.empty())
        throw RequestError("no free server address");
    std::string vm = randomAlnum(12);
    for (auto &ch : vm)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    s.vmID = "vm-" + vm;
    s.networkID = net.networkID;
    // This random id becomes the server's device id once it is listed. Before that, deviceRemove
    // can cancel the server by it.
    s.deviceID = randomAlnum(32);
    s.ownerID = c.userID;
    s.region = region;
    s.country = regionRec->value("country", std::string());
    s.zone = region + "-a";
    s.createdAt = now();
    s.readyAt = s.createdAt + m_options.serverReadyDelayMs;
    s.starterDeviceID = starter;
    net.vpnStartedAt = s.createdAt;
    m_servers.push_back(s);
    // Runs at once, so a ready delay of 0 lists the server within this same call.
    completeDueServers();
    return Reply::ok(serverJson(m_servers.back()));
}

// Lists every server whose readyAt has passed and that is not listed yet. A server whose network
// is gone is skipped and stays unlisted. Only the public half of the fresh key pair is kept on the
// device.
void BackendModel::completeDueServers()
{
    const std::int64_t t = now();
    for (auto &s : m_servers) {
        if (s.listed || t < s.readyAt)
            continue;
        NetworkRec *net = network(s.networkID);
        if (!net)
            continue;
        const X25519KeyPair keys = generateX25519KeyPair();
        DeviceRec d;
        d.deviceID = s.deviceID;
        d.deviceInfo = Json{{"name", "Zelvo VPN"}, {"model", "linux - " + s.region}};
        d.nickname = "VPN " + s.country;
        d.wgPubKey = keys.publicKey;
        d.publicIp = s.publicIP;
        d.isVPN = true;
        d.vmID = s.vmID;
        d.vmRegion = s.region;
        d.hasExitNode = true;
        d.createdAt = s.readyAt;
        addDeviceRecord(*net, std::move(d), {});
        // When configured, the starting device is moved onto the new server as its exit.
        if (m_options.serverRoutesStarter)
            routeThroughServer(*net, s);
        // Marking the server listed after adding it keeps later runs from adding it again.
        s.listed = true;
        s.status = "running";
        notify(s.ownerID, "Private server ready", "Your private server in " + s.country + " is running.",
               Json{{"networkID", s.networkID}, {"vmID", s.vmID}});
    }
}

// Moves the starter onto the server, but only when both records exist. Only exitPeers is cleared;
// exitPeersRouted is left as it is.
void BackendModel::routeThroughServer(NetworkRec &net, const ServerRec &s)
{
    DeviceRec *server = net.device(s.deviceID);
    if (!server || !net.device(s.starterDeviceID))
        return;
    for (auto &d : net.devices)
        std::erase(d.exitPeers, s.starterDeviceID);
    server->exitPeers.push_back(s.starterDeviceID);
}

} // namespace zelvo::backend
