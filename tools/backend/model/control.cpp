// Commands for tests and tools: inspect what the model received, seed it, override a reply. The
// command is named by "op" (or "cmd"):
//
//   {"op": "requests", "clear": bool, "function": name?}  → {"requests": [{function, userID, request, at, ...}]}
//   {"op": "clearRequests"}
//   {"op": "override", "function", "data", "error", "times": n (default 1, < 0 until cleared)}
//   {"op": "clearOverrides"}
//   {"op": "seed", "warnings"?, "notifications"? {userID: {...}}, "regions"?, "passes"? [...], "faq"?,
//        "pendings"? [{"code", "deviceInfo"?}], "newNetworks"? {populate's fields}}
//   {"op": "removeDevice", "networkID", "deviceID"}
//   {"op": "addDevice", "networkID", "nickname"?, "deviceInfo"?, "hubs"? [...], "exitNode"? bool,
//        "publicIp"?, "exitListenPort"? ("" for none), "broadcastedAsExitNode"?, "isNetworkAdmin"?,
//        "userID"?}  → {"device"}
//   {"op": "populate", "networkID", "devices": n, "hubs": m, "otherUsers"?: k, "exitNodes"?: e,
//        "broadcast"?: b}: k of the devices belong to other users, e have an exit-node part and
//        the first b of those offer it to the network
//   {"op": "createNetwork", "name"?, "ownerID"?}  → {"networkID", "ownerID"}: an administrator's
//        network that no client here owns
//   {"op": "completePairing", "code", "networkID"?, "nickname"?}  → {"networkID", "deviceID"}: an
//        administrator enters a pairing code (into the stand-in administrator's own network when
//        no network is named)
//   {"op": "editDevice", "networkID", "deviceID", ...}: the remote editDevice as the network's
//        owner (hub memberships "groupIDs", hub rights "groupAdminIDs", "shouldBeAdmin")
//   {"op": "issuePass", "code"?, "maxDevices"?, "remaining"?, "expiresAt"?, "hubDevices"?,
//        "adminNetworkName"?}  → {"code"}: a join pass, its code drawn when not given
//   {"op": "useCertificate", "networkID", "certificateID", "devicesInUse"}  → {"certificate"}: that
//        many machines have enrolled with the key
//   {"op": "advanceClock", "ms"}   {"op": "set", "serverReadyDelayMs"?, "serverRoutesStarter"?,
//        "clockFrozen"?}: a frozen clock moves only by advanceClock
//   {"op": "state"}  {"op": "reset"}  {"op": "functions"}
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

struct ControlOps {
    BackendModel &m;

    Json run(const Json &cmd)
    {
        // The server hands unknown {"cmd": ...} commands here, so either key names the command.
        const std::string op = cmd.contains("op") ? text(cmd, "op") : text(cmd, "cmd");
        if (op == "requests") {
            Json out = Json::array();
            const std::string only = optionalText(cmd, "function");
            for (const auto &r : m.m_requests)
                if (only.empty() || r["function"] == only)
                    out.push_back(r);
            if (flag(cmd, "clear"))
                m.m_requests = Json::array();
            return Json{{"requests", out}};
        }
        if (op == "clearRequests") {
            m.m_requests = Json::array();
            return {};
        }
        if (op == "override") {
            BackendModel::Override o;
            o.reply.data = cmd.value("data", Json(nullptr));
            o.reply.error = cmd.value("error", Json(nullptr));
            o.times = cmd.value("times", 1);
            if (o.times == 0)
                throw RequestError("times must not be 0");
            m.m_overrides[text(cmd, "function")].push_back(o);
            return {};
        }
        if (op == "clearOverrides") {
            m.m_overrides.clear();
            return {};
        }
        if (op == "seed")
            return seed(cmd);
        if (op == "addDevice")
            return addDevice(cmd);
        if (op == "populate")
            return m.populateNetwork(m.networkOrThrow(cmd), cmd);
        if (op == "removeDevice") {
            NetworkRec &n = m.networkOrThrow(cmd);
            const std::string id = text(cmd, "deviceID");
            if (!n.device(id))
                throw RequestError("device not found");
            m.removeDeviceRecord(n, id);
            return {};
        }
        if (op == "createNetwork")
            return createNetwork(cmd);
        if (op == "completePairing")
            return completePairing(cmd);
        if (op == "editDevice") {
            Caller owner;
            owner.userID = m.networkOrThrow(cmd).ownerID;
            const Reply reply = m.editDevice(cmd, owner);
            if (reply.failed())
                throw RequestError(reply.error.get<std::string>());
            return reply.data;
        }
        if (op == "issuePass")
            return Json{{"code", putPass(cmd)}};
        if (op == "useCertificate")
            return m.useCertificate(cmd);
        if (op == "advanceClock") {
            m.m_clockOffsetMs += field(cmd, "ms").get<std::int64_t>();
            m.completeDueServers();
            return Json{{"now", m.now()}};
        }
        if (op == "set") {
            if (cmd.contains("serverReadyDelayMs"))
                m.m_options.serverReadyDelayMs = cmd["serverReadyDelayMs"].get<std::int64_t>();
            if (cmd.contains("serverRoutesStarter"))
                m.m_options.serverRoutesStarter = cmd["serverRoutesStarter"].get<bool>();
            if (cmd.contains("clockFrozen")) {
                const std::int64_t at = m.now() - m.m_clockOffsetMs;
                m.m_frozenClockMs = cmd["clockFrozen"].get<bool>() ? std::optional<std::int64_t>(at) : std::nullopt;
            }
            return {};
        }
        if (op == "state")
            return m.snapshot();
        if (op == "reset") {
            m.restore(Json::object());
            m.m_regions = BackendModel::defaultRegions();
            m.m_faq = BackendModel::defaultFaq();
            m.m_overrides.clear();
            m.m_requests = Json::array();
            return {};
        }
        if (op == "functions")
            return Json{{"functions", m.functions()}};
        throw RequestError("unknown op " + op);
    }

    Json seed(const Json &cmd)
    {
        if (cmd.contains("warnings"))
            m.m_warnings = cmd["warnings"];
        if (cmd.contains("regions"))
            m.m_regions = cmd["regions"];
        if (cmd.contains("faq"))
            m.m_faq = cmd["faq"];
        if (cmd.contains("notifications"))
            for (const auto &[user, box] : cmd["notifications"].items())
                m.m_notifications[user] = box;
        if (cmd.contains("newNetworks"))
            m.m_newNetworkSpec = cmd["newNetworks"];
        if (cmd.contains("pendings"))
            for (const auto &p : cmd["pendings"]) {
                // A device waiting to be added with the code, as if its pairing screen had asked.
                PendingRec pending;
                pending.pendingID = "pnd_" + randomAlnum(20);
                pending.codeHash = sha256Hex(text(p, "code"));
                pending.deviceID = randomAlnum(32);
                pending.userID = "user_" + randomAlnum(20);
                pending.wgPubKey = generateX25519KeyPair().publicKey;
                pending.deviceInfo = p.value("deviceInfo", Json{{"name", "Laptop"}, {"model", "linux - standin"}});
                pending.createdAt = m.now();
                std::erase_if(m.m_pendings, [&](const PendingRec &old) { return old.codeHash == pending.codeHash; });
                m.m_pendings.push_back(pending);
            }
        if (cmd.contains("passes"))
            for (const auto &p : cmd["passes"])
                putPass(p);
        return {};
    }

    // A pass replaces one with the same code, so a seed makes it whole again.
    std::string putPass(const Json &p)
    {
        PassRec pass = recordFromJson<PassRec>(p);
        if (pass.code.empty())
            pass.code = "bp_" + randomAlnum(16);
        if (!p.contains("remaining"))
            pass.remaining = pass.maxDevices;
        std::erase_if(m.m_passes, [&](const PassRec &old) { return old.code == pass.code; });
        m.m_passes.push_back(pass);
        return pass.code;
    }

    static constexpr const char *kStandinAdmin = "standin-admin";

    // The network with its owner's device, a key whose private half is not kept.
    NetworkRec &adminNetwork(const std::string &name, const std::string &ownerID)
    {
        NetworkRec &n = m.newNetwork(name, ownerID);
        DeviceRec d;
        d.deviceID = randomAlnum(32);
        d.userID = ownerID;
        d.deviceInfo = Json{{"name", "Linux"}, {"model", "linux - administrator"}};
        d.wgPubKey = generateX25519KeyPair().publicKey;
        d.role = "Owner";
        d.isNetworkAdmin = true;
        m.addDeviceRecord(n, std::move(d), {});
        return n;
    }

    Json createNetwork(const Json &cmd)
    {
        std::string owner = optionalText(cmd, "ownerID");
        if (owner.empty())
            owner = "usr_" + randomAlnum(20);
        const NetworkRec &n = adminNetwork(optionalText(cmd, "name"), owner);
        return Json{{"networkID", n.networkID}, {"ownerID", n.ownerID}};
    }

    Json completePairing(const Json &cmd)
    {
        NetworkRec *n = nullptr;
        if (cmd.contains("networkID")) {
            n = &m.networkOrThrow(cmd);
        } else {
            for (auto &candidate : m.m_networks)
                if (candidate.ownerID == kStandinAdmin)
                    n = &candidate;
            if (!n)
                n = &adminNetwork("Stand-in admin's network", kStandinAdmin);
        }
        const DeviceRec &added = m.acceptPending(*n, text(cmd, "code"), optionalText(cmd, "nickname"));
        return Json{{"networkID", n->networkID}, {"deviceID", added.deviceID}};
    }

    Json addDevice(const Json &cmd)
    {
        NetworkRec &n = m.networkOrThrow(cmd);
        DeviceRec d;
        d.deviceID = optionalText(cmd, "deviceID");
        if (d.deviceID.empty())
            d.deviceID = randomAlnum(32);
        d.userID = optionalText(cmd, "userID");
        d.nickname = optionalText(cmd, "nickname");
        d.deviceInfo = cmd.value("deviceInfo", Json{{"name", "Linux"}, {"model", "linux - standin"}});
        d.wgPubKey = generateX25519KeyPair().publicKey; // the private half is not kept
        d.publicIp = optionalText(cmd, "publicIp");
        d.hasExitNode = flag(cmd, "exitNode");
        if (cmd.contains("exitListenPort"))
            d.exitListenPort = text(cmd, "exitListenPort");
        d.broadcastedAsExitNode = flag(cmd, "broadcastedAsExitNode");
        d.isNetworkAdmin = flag(cmd, "isNetworkAdmin");
        d.role = d.isNetworkAdmin ? "Admin" : "Device";
        std::vector<std::string> hubs;
        if (cmd.contains("hubs") && cmd["hubs"].is_array())
            hubs = cmd["hubs"].get<std::vector<std::string>>();
        DeviceRec &added = m.addDeviceRecord(n, std::move(d), {});
        for (size_t i = 0; i < hubs.size(); ++i) { // in the order given, the first replaces the default hub
            HubRec *hub = n.hub(hubs[i]);
            if (!hub)
                continue;
            if (i == 0)
                for (auto &h : n.hubs)
                    if (std::erase(h.devices, added.deviceID))
                        std::erase(added.groupIDs, h.groupID);
            if (std::find(added.groupIDs.begin(), added.groupIDs.end(), hub->groupID) == added.groupIDs.end()) {
                added.groupIDs.push_back(hub->groupID);
                hub->devices.push_back(added.deviceID);
            }
        }
        return Json{{"device", m.deviceJson(n, added, true)}};
    }
};

Json BackendModel::populateNetwork(NetworkRec &n, const Json &spec)
{
    const auto devices = spec.value("devices", std::int64_t{0});
    const auto hubs = spec.value("hubs", std::int64_t{1});
    const auto otherUsers = spec.value("otherUsers", std::int64_t{0});
    const auto exitNodes = spec.value("exitNodes", std::int64_t{0});
    const auto broadcast = spec.value("broadcast", std::int64_t{0});
    std::vector<std::string> ids;
    for (std::int64_t i = 0; i < hubs; ++i) {
        HubRec h;
        h.groupID = "grp_" + randomAlnum(20);
        h.name = "Hub " + std::to_string(i + 1);
        h.createdAt = h.updatedAt = now();
        h.admins[n.ownerID] = true;
        n.hubs.push_back(h);
        ids.push_back(h.groupID);
    }
    for (std::int64_t i = 0; i < devices; ++i) {
        DeviceRec d;
        d.deviceID = randomAlnum(32);
        d.nickname = "device " + std::to_string(i + 1);
        d.deviceInfo = Json{{"name", "Linux"}, {"model", "linux - node " + std::to_string(i + 1)}};
        d.wgPubKey = generateX25519KeyPair().publicKey;
        if (i < otherUsers)
            d.userID = "user_" + randomAlnum(20);
        if (i < exitNodes) {
            d.hasExitNode = true;
            d.publicIp = "198.51.100." + std::to_string(10 + i % 200);
            d.broadcastedAsExitNode = i < broadcast;
        }
        addDeviceRecord(n, std::move(d), {ids.empty() ? std::string() : ids[static_cast<size_t>(i) % ids.size()]});
    }
    return Json{{"hubs", ids}};
}

Json BackendModel::control(const Json &command)
{
    try {
        Json out = ControlOps{*this}.run(command);
        persist();
        if (!out.is_object())
            out = Json::object();
        out["ok"] = true;
        return out;
    } catch (const std::exception &e) {
        return Json{{"ok", false}, {"error", e.what()}};
    }
}

} // namespace zelvo::backend
