/*
 * Answers each remote function from one in-memory state. The constructor applies environment
 * settings to the options, loads the built-in region table and FAQ (or a FAQ file), then restores
 * a saved snapshot if the state file parses as an object. handle() logs the call, completes due
 * private servers, returns a queued override reply if there is one, and otherwise dispatches
 * through the static name-to-member table and persists the whole snapshot. Networks own their
 * devices and hubs by value, while hubs and devices refer to each other only by id strings, so
 * adding or removing a device must update both sides, as addDeviceRecord and removeDeviceRecord
 * do.
 */
#include "model/backend_model.h"

#include "model/request_fields.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <set>

namespace zelvo::backend {

namespace {

// One day in milliseconds (86,400,000), used for the one-year certificate lifetime.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// Each variable overrides its option only when it is set and non-empty. The routes flag becomes
// true only for the exact text "1"; any other text sets it false.
void applyEnvironment(ModelOptions &o)
{
    auto env = [](const char *name) {
        const char *v = std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    if (auto v = env("ZELVO_BACKEND_STATE_FILE"); !v.empty())
        o.stateFile = v;
    if (auto v = env("ZELVO_BACKEND_NETWORK_BASE"); !v.empty())
        o.networkBase = v;
    if (auto v = env("ZELVO_BACKEND_FAQ_FILE"); !v.empty())
        o.faqFile = v;
    if (auto v = env("ZELVO_BACKEND_SERVER_DELAY_MS"); !v.empty())
        o.serverReadyDelayMs = std::stoll(v);
    if (auto v = env("ZELVO_BACKEND_SERVER_ROUTES_STARTER"); !v.empty())
        o.serverRoutesStarter = v == "1";
}

} // namespace

// Region table keyed by region name, where each entry repeats its key as regionName. restore()
// replaces the whole table when a snapshot carries a regions object.
Json BackendModel::defaultRegions()
{
    auto region = [](const char *country, const char *city, const char *iso, const char *name) {
        return Json{{"country", country}, {"city", city}, {"isoCode", iso}, {"regionName", name}};
    };
    Json r = Json::object();
    r["us-east1"] = region("United States", "South Carolina", "US", "us-east1");
    r["do-nyc1"] = region("United States", "New York", "US", "do-nyc1");
    r["europe-west3"] = region("Germany", "Frankfurt", "DE", "europe-west3");
    r["europe-west2"] = region("United Kingdom", "London", "GB", "europe-west2");
    r["southamerica-east1"] = region("Brazil", "São Paulo", "BR", "southamerica-east1");
    r["asia-northeast1"] = region("Japan", "Tokyo", "JP", "asia-northeast1");
    r["do-sgp1"] = region("Singapore", "Singapore", "SG", "do-sgp1");
    r["asia-south1"] = region("India", "Mumbai", "IN", "asia-south1");
    return r;
}

// Parses without exceptions because the third argument is false. A parse failure yields a
// discarded value, which is not an object, so a FAQ with an empty items map is returned instead.
Json BackendModel::defaultFaq()
{
    Json doc = Json::parse(kDefaultFaqText, nullptr, false);
    return doc.is_object() ? doc : Json{{"faqConversations", {{"items", Json::object()}}}};
}

// Linear search by id. The pointer points into the devices vector, so a later push_back or erase
// on that vector can invalidate it.
DeviceRec *NetworkRec::device(const std::string &id)
{
    for (auto &d : devices)
        if (d.deviceID == id)
            return &d;
    return nullptr;
}

// Same linear lookup as device(), keyed by groupID; the pointer is valid only while the hubs
// vector is unchanged.
HubRec *NetworkRec::hub(const std::string &id)
{
    for (auto &h : hubs)
        if (h.groupID == id)
            return &h;
    return nullptr;
}

// Order matters: environment overrides apply before the FAQ and state files are read, so their
// paths take effect. A FAQ file that is missing, fails to parse or is not an object keeps the
// default. A missing or unparsable state file leaves the model empty.
BackendModel::BackendModel(ModelOptions options) : m_options(std::move(options))
{
    applyEnvironment(m_options);
    m_regions = defaultRegions();
    m_faq = defaultFaq();
    if (!m_options.faqFile.empty()) {
        std::ifstream in(m_options.faqFile);
        Json doc = Json::parse(in, nullptr, false);
        if (doc.is_object())
            m_faq = std::move(doc);
    }
    if (!m_options.stateFile.empty()) {
        std::ifstream in(m_options.stateFile);
        if (in) {
            Json doc = Json::parse(in, nullptr, false);
            if (doc.is_object())
                restore(doc);
        }
    }
}

// Built once on first call as a function-local static. std::map keeps the keys sorted, so
// functions() lists the names alphabetically.
const std::map<std::string, BackendModel::Handler> &BackendModel::handlers()
{
    static const std::map<std::string, Handler> table = {
        {"setupNetwork", &BackendModel::setupNetwork},
        {"listNetworkGroups", &BackendModel::listNetworkGroups},
        {"editDevice", &BackendModel::editDevice},
        {"createGroupForNetwork", &BackendModel::createGroupForNetwork},
        {"removeGroupFromNetwork", &BackendModel::removeGroupFromNetwork},
        {"deviceRemove", &BackendModel::deviceRemove},
        {"devicePending", &BackendModel::devicePending},
        {"devicePendingCheck", &BackendModel::devicePendingCheck},
        {"addDevice", &BackendModel::addDevice},
        {"useExitNode", &BackendModel::useExitNode},
        {"removeExitNode", &BackendModel::removeExitNode},
        {"broadcastAsExitNode", &BackendModel::broadcastAsExitNode},
        {"stopBroadcastAsExitNode", &BackendModel::stopBroadcastAsExitNode},
        {"getDevicePublicIP", &BackendModel::getDevicePublicIP},
        {"getAllVMRegions", &BackendModel::getAllVMRegions},
        {"startZelvoVPNServer", &BackendModel::startZelvoVPNServer},
        {"listCertificates", &BackendModel::listCertificates},
        {"saveCertificate", &BackendModel::saveCertificate},
        {"deleteCertificate", &BackendModel::deleteCertificate},
        {"v1/orvella/validate", &BackendModel::validatePass},
        {"v1/orvella/redeem", &BackendModel::redeemPass},
        {"getUserNotifications", &BackendModel::getUserNotifications},
        {"markNotificationsAsRead", &BackendModel::markNotificationsAsRead},
        {"getWarnings", &BackendModel::getWarnings},
        {"listFaqConversations", &BackendModel::listFaqConversations},
    };
    return table;
}

std::vector<std::string> BackendModel::functions() const
{
    std::vector<std::string> names;
    for (const auto &[name, _] : handlers())
        names.push_back(name);
    return names;
}

Reply BackendModel::handle(const std::string &function, const Json &request, const Caller &caller)
{
    // Every call is logged before anything can fail, including unknown and overridden functions.
    // Once the log exceeds kRequestLogLimit, the oldest entry is dropped, so it holds at most 1000
    // entries.
    m_requests.push_back(Json{{"function", function}, {"userID", caller.userID}, {"request", request}, {"at", now()}});
    if (m_requests.size() > kRequestLogLimit)
        m_requests.erase(m_requests.begin());
    try {
        // Runs before the override check, so servers whose delay has passed are completed even
        // when the reply is canned.
        completeDueServers();
        auto ov = m_overrides.find(function);
        // An override queue answers before the real handler, and its reply does not call
        // persist(). times counts remaining uses: an entry with 1 is popped after this reply, and
        // one with 3 after three. An entry with 0 or a negative value is never popped, so it
        // repeats until cleared.
        if (ov != m_overrides.end() && !ov->second.empty()) {
            Override &front = ov->second.front();
            Reply reply = front.reply;
            if (front.times > 0 && --front.times == 0)
                ov->second.pop_front();
            return reply;
        }
        auto h = handlers().find(function);
        if (h == handlers().end())
            return Reply::fail("unknown function " + function);
        // persist() runs only when the handler returns normally. A thrown error therefore leaves
        // the state file as last written, while any changes made before the throw stay in memory.
        Reply reply = (this->*h->second)(request, caller);
        persist();
        return reply;
    } catch (const RequestError &e) {
        return Reply::fail(e.what());
    } catch (const std::exception &e) {
        return Reply::fail(std::string("bad request: ") + e.what());
    }
}

// A frozen clock ignores both the real clock and the injected one, and the offset is added in
// every mode. Example: frozen at 1000 with offset 500 gives 1500 until either value changes.
std::int64_t BackendModel::now() const
{
    if (m_frozenClockMs)
        return *m_frozenClockMs + m_clockOffsetMs;
    const std::int64_t base = m_options.clock
        ? m_options.clock()
        : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return base + m_clockOffsetMs;
}

// The injected signer takes precedence; otherwise the model's own Ed25519 key signs.
std::string BackendModel::sign(const std::string &text) const
{
    return m_options.sign ? m_options.sign(text) : m_ownSigner.sign(text);
}

NetworkRec *BackendModel::network(const std::string &id)
{
    for (auto &n : m_networks)
        if (n.networkID == id)
            return &n;
    return nullptr;
}

// A missing network becomes a RequestError, so handlers can use the returned reference without a
// null check.
NetworkRec &BackendModel::networkOrThrow(const Json &rq, const char *key)
{
    NetworkRec *net = network(text(rq, key));
    if (!net)
        throw RequestError("network not found");
    return *net;
}

// An empty user id is never an admin, even when the owner id is empty. Otherwise the owner
// qualifies, as does any user with at least one device flagged as network admin.
bool BackendModel::isNetworkAdmin(const NetworkRec &net, const std::string &userID) const
{
    if (userID.empty())
        return false;
    if (net.ownerID == userID)
        return true;
    return std::any_of(net.devices.begin(), net.devices.end(),
                       [&](const DeviceRec &d) { return d.userID == userID && d.isNetworkAdmin; });
}

void BackendModel::requireAdmin(const NetworkRec &net, const Caller &c) const
{
    if (!isNetworkAdmin(net, c.userID))
        throw RequestError("not an administrator of this network");
}

// Only the first device with the id decides. An empty user id never owns a device, and an unknown
// device id gives false.
bool BackendModel::ownsDevice(const NetworkRec &net, const std::string &deviceID, const std::string &userID) const
{
    for (const auto &d : net.devices)
        if (d.deviceID == deviceID)
            return !userID.empty() && d.userID == userID;
    return false;
}

// Returns the first unused <base>.<i>, with i from 1 to 254. With base "10" and prefixes 10.1 and
// 10.2 taken, it returns "10.3". Used prefixes are collected fresh on each call, so a deleted
// network's range can be reused.
std::string BackendModel::newNetworkPrefix() const
{
    std::set<std::string> used;
    for (const auto &n : m_networks)
        used.insert(n.prefix);
    for (int i = 1; i < 255; ++i) {
        std::string p = m_options.networkBase + "." + std::to_string(i);
        if (!used.count(p))
            return p;
    }
    throw RequestError("no free address range");
}

// Assigns the next host number in the network's /16, skipping values whose low byte is 0 or 255.
// Example: nextHost 256 is skipped to 257, giving prefix + ".1.1", and nextHost becomes 258. Host
// numbers above 65534 are refused.
DeviceRec &BackendModel::addDeviceRecord(NetworkRec &net, DeviceRec device, const std::vector<std::string> &hubs)
{
    std::int64_t h = net.nextHost;
    while (h % 256 == 0 || h % 256 == 255)
        ++h;
    if (h > 65534)
        throw RequestError("address range is full");
    net.nextHost = h + 1;
    device.host = h;
    device.ip = net.prefix + "." + std::to_string(h / 256) + "." + std::to_string(h % 256);
    if (device.createdAt == 0)
        device.createdAt = now();
    // Hub ids that do not exist are dropped. If none remain and the network has hubs, the device
    // joins the first hub. Both the device's groupIDs and each hub's device list are written, so
    // the two sides agree.
    std::vector<std::string> memberOf;
    for (const auto &id : hubs)
        if (net.hub(id))
            memberOf.push_back(id);
    if (memberOf.empty() && !net.hubs.empty())
        memberOf.push_back(net.hubs.front().groupID);
    device.groupIDs = memberOf;
    for (const auto &id : memberOf)
        net.hub(id)->devices.push_back(device.deviceID);
    net.devices.push_back(std::move(device));
    // The certificate is issued on the stored copy after the move, so it reads the final role. The
    // returned reference stays valid only until net.devices grows again.
    DeviceRec &stored = net.devices.back();
    stored.cert = issueCertificate(net, stored);
    return stored;
}

// Clears every reference to the device before erasing it: hub membership and admin entries, other
// devices' exit peer lists, and its private server records. Removing a server record also resets
// the network's vpnStartedAt.
void BackendModel::removeDeviceRecord(NetworkRec &net, const std::string &deviceID)
{
    for (auto &h : net.hubs) {
        std::erase(h.devices, deviceID);
        h.admins.erase(deviceID);
    }
    for (auto &d : net.devices)
        std::erase(d.exitPeers, deviceID);
    for (auto it = m_servers.begin(); it != m_servers.end();) {
        if (it->networkID == net.networkID && it->deviceID == deviceID) {
            it = m_servers.erase(it);
            net.vpnStartedAt = 0;
        } else {
            ++it;
        }
    }
    std::erase_if(net.devices, [&](const DeviceRec &d) { return d.deviceID == deviceID; });
}

Json BackendModel::issueCertificate(const NetworkRec &net, const DeviceRec &device)
{
    // The certificate body is serialized, base64-encoded and hashed with SHA-256 as hex, and the
    // hash rather than the data is signed. expireAt is one year after notBeforeAt and is stored as
    // a decimal string, whereas notBeforeAt stays a number.
    const std::int64_t t = now();
    Json cert = {
        {"certificateID", "cert_" + randomAlnum(20)},
        {"deviceID", device.deviceID},
        {"networkID", net.networkID},
        {"ownerID", net.ownerID},
        {"role", device.role},
        {"notBeforeAt", t},
        {"expireAt", std::to_string(t + 365 * kDayMs)},
        {"groupIDs", Json::object()},
        {"numberOfDevices", 1},
        {"friendlyName", ""},
        {"devicesInUse", 0},
    };
    const std::string data = base64Encode(cert.dump());
    const std::string hash = sha256Hex(data);
    return Json{{"data", data}, {"dataHash", hash}, {"signature", sign(hash)}};
}

// Returns the first device that both has an exit node and lists deviceID among its exit peers, or
// null when the device uses none.
const DeviceRec *BackendModel::exitNodeServing(const NetworkRec &net, const std::string &deviceID) const
{
    for (const auto &d : net.devices)
        if (d.hasExitNode && std::find(d.exitPeers.begin(), d.exitPeers.end(), deviceID) != d.exitPeers.end())
            return &d;
    return nullptr;
}

Json BackendModel::wgConfigJson(const NetworkRec &net, const DeviceRec &device) const
{
    // Mesh peers: every other device, except private servers and the exit node this device uses,
    // which the client adds itself as its exit peer.
    const DeviceRec *exit = exitNodeServing(net, device.deviceID);
    // Devices without a WireGuard public key are skipped as well. A peer without a public IP gets
    // a null endpoint; otherwise the endpoint is ip:listenPort.
    Json peers = Json::array();
    for (const auto &d : net.devices) {
        if (d.deviceID == device.deviceID || d.isVPN || &d == exit || d.wgPubKey.empty())
            continue;
        peers.push_back(Json{
            {"publicKey", d.wgPubKey},
            {"endpoint", d.publicIp.empty() ? Json(nullptr) : Json(d.publicIp + ":" + std::to_string(d.listenPort))},
            {"allowedIPs", d.ip + "/32"},
            {"preSharedKey", nullptr},
        });
    }
    return Json{
        {"interface", {{"privateKey", nullptr}, {"address", device.ip + "/32"}, {"listenPort", device.listenPort}, {"dns", nullptr}}},
        {"peers", std::move(peers)},
    };
}

Json BackendModel::deviceJson(const NetworkRec &net, const DeviceRec &d, bool withConfig) const
{
    // exitNode stays null unless the device has one. Each exit peer id is resolved to its device
    // for key and address, and ids with no matching device are left out of peers.
    Json exitNode = nullptr;
    if (d.hasExitNode) {
        Json peers = Json::object();
        for (const auto &id : d.exitPeers) {
            for (const auto &user : net.devices) {
                if (user.deviceID != id)
                    continue;
                peers[id] = Json{{"publicKey", user.wgPubKey}, {"endpoint", nullptr},
                                 {"allowedIPs", user.ip + "/32"}, {"preSharedKey", nullptr}};
            }
        }
        exitNode = Json{{"listenPort", nullIfEmpty(d.exitListenPort)}, {"publicIp", nullIfEmpty(d.publicIp)},
                        {"isInUse", !d.exitPeers.empty()}, {"peers", std::move(peers)}};
    }
    // Group lists become objects keyed by id with the value true, the set shape this reply uses.
    Json groups = Json::object();
    for (const auto &g : d.groupIDs)
        groups[g] = true;
    Json adminOf = Json::object();
    for (const auto &g : d.groupAdminIDs)
        adminOf[g] = true;
    return Json{
        {"deviceID", d.deviceID},
        {"deviceInfo", d.deviceInfo},
        {"nickname", nullIfEmpty(d.nickname)},
        {"decryptedNickname", nullptr},
        {"isUser", d.isUser},
        {"edPubKey", nullIfEmpty(d.edPubKey)},
        {"wgPubKey", nullIfEmpty(d.wgPubKey)},
        {"ipDevice", d.ip},
        {"cert", d.cert},
        {"exitNode", std::move(exitNode)},
        {"broadcastedAsExitNode", d.broadcastedAsExitNode},
        {"isVPN", d.isVPN},
        {"vmID", nullIfEmpty(d.vmID)},
        {"vmRegion", nullIfEmpty(d.vmRegion)},
        {"wgConfig", withConfig ? wgConfigJson(net, d) : Json(nullptr)},
        {"groupIDs", std::move(groups)},
        {"groupAdminIDs", std::move(adminOf)},
        {"isNetworkAdmin", d.isNetworkAdmin},
    };
}

Json BackendModel::setupResponseJson(const NetworkRec &net, const DeviceRec &d, const std::string &msg) const
{
    // The owner's user id and the ids of network-admin devices share one map, so its keys mix user
    // ids and device ids.
    Json admins = Json::object();
    admins[net.ownerID] = true;
    for (const auto &other : net.devices)
        if (other.isNetworkAdmin)
            admins[other.deviceID] = true;
    // Takes the first 8 characters of each id and lowercases the result (substr clamps shorter
    // ids). Example: device "AB12CD34EF" in network "NET0001XYZ" gives "ab12cd34.net0001x"
    // followed by the internal domain suffix.
    std::string dns = d.deviceID.substr(0, 8) + "." + net.networkID.substr(0, 8) + ".zelvo.internal";
    std::transform(dns.begin(), dns.end(), dns.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return Json{
        {"deviceID", d.deviceID},
        {"error", nullptr},
        {"networkID", net.networkID},
        {"ipDevice", d.ip},
        {"ipNetwork", net.gateway()},
        {"msg", msg},
        {"ownerID", net.ownerID},
        {"networkMask", net.prefix},
        {"networkName", net.name},
        {"edPubKey", nullIfEmpty(d.edPubKey)},
        {"wgPubKey", nullIfEmpty(d.wgPubKey)},
        {"dnsName", dns},
        {"port", std::to_string(d.listenPort)},
        {"wgConfig", wgConfigJson(net, d)},
        {"cert", d.cert},
        {"admins", std::move(admins)},
    };
}

// Notifications for an empty user id are dropped. A user's box is created on first use, and a
// non-object value there is replaced by an empty object. Each entry gets a random ntf_ id and
// starts unread.
void BackendModel::notify(const std::string &userID, const std::string &title, const std::string &body, Json data)
{
    if (userID.empty())
        return;
    Json &box = m_notifications[userID];
    if (!box.is_object())
        box = Json::object();
    box["ntf_" + randomAlnum(16)] = Json{{"title", title}, {"body", body}, {"data", std::move(data)},
                                         {"createdAt", now()}, {"status", "unread"}};
}

// The request log, overrides, FAQ, frozen clock and new-network spec are not included, so they do
// not survive a restart through the state file.
Json BackendModel::snapshot() const
{
    Json networks = Json::array(), pendings = Json::array(), servers = Json::array(), passes = Json::array();
    for (const auto &n : m_networks)
        networks.push_back(recordToJson(n));
    for (const auto &p : m_pendings)
        pendings.push_back(recordToJson(p));
    for (const auto &s : m_servers)
        servers.push_back(recordToJson(s));
    for (const auto &p : m_passes)
        passes.push_back(recordToJson(p));
    return Json{{"networks", networks}, {"pendings", pendings}, {"servers", servers}, {"passes", passes},
                {"notifications", m_notifications}, {"warnings", m_warnings}, {"regions", m_regions},
                {"clockOffsetMs", m_clockOffsetMs}};
}

void BackendModel::restore(const Json &s)
{
    // A missing or non-array key yields an empty list, so a partial snapshot clears that
    // collection instead of failing.
    auto list = [&](const char *key) { return s.contains(key) && s[key].is_array() ? s[key] : Json::array(); };
    m_networks.clear();
    m_pendings.clear();
    m_servers.clear();
    m_passes.clear();
    for (const auto &n : list("networks"))
        m_networks.push_back(recordFromJson<NetworkRec>(n));
    for (const auto &p : list("pendings"))
        m_pendings.push_back(recordFromJson<PendingRec>(p));
    for (const auto &v : list("servers"))
        m_servers.push_back(recordFromJson<ServerRec>(v));
    for (const auto &p : list("passes"))
        m_passes.push_back(recordFromJson<PassRec>(p));
    // value() supplies empty objects and a zero offset for missing keys. Regions keep the current
    // table unless the snapshot holds an object.
    m_notifications = s.value("notifications", Json::object());
    m_warnings = s.value("warnings", Json::object());
    if (s.contains("regions") && s["regions"].is_object())
        m_regions = s["regions"];
    m_clockOffsetMs = s.value("clockOffsetMs", std::int64_t{0});
}

// Writes to <stateFile>.tmp and then renames it over the state file, so a failed open or write
// leaves the previous file in place. The inner block closes the stream before the rename.
void BackendModel::persist() const
{
    if (m_options.stateFile.empty())
        return;
    const std::string tmp = m_options.stateFile + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return;
        out << snapshot().dump();
        if (!out)
            return;
    }
    std::rename(tmp.c_str(), m_options.stateFile.c_str());
}

} // namespace zelvo::backend
