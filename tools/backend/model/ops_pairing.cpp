// Pairing: a new device registers the digest of the code it shows; an administrator who enters
// the code adds it to the network; the new device's poll then finds it processed.
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

// The status is worked out when read, and the stored status is not changed. A processed request
// whose device is gone reads "removed". A pending one reads "expired" once now reaches createdAt
// plus pendingLifetimeMs; for example, created at 1000 with a lifetime of 600000, it reads
// "expired" from 601000 on.
Json BackendModel::pendingJson(const PendingRec &p)
{
    NetworkRec *net = p.networkID.empty() ? nullptr : network(p.networkID);
    DeviceRec *d = net ? net->device(p.assignedDeviceID) : nullptr;
    std::string status = p.status;
    if (status == "processed" && !d)
        status = "removed";
    else if (status == "pending" && now() >= p.createdAt + m_options.pendingLifetimeMs)
        status = "expired";
    // "processed" survives only when both the network and the device were found, so the
    // dereferences below happen only then. deviceID then reports the assigned id, which may differ
    // from the one the device asked for.
    const bool done = status == "processed";
    return Json{
        {"pendingID", p.pendingID},
        {"networkID", nullIfEmpty(p.networkID)},
        {"deviceID", done ? p.assignedDeviceID : p.deviceID},
        {"networkMask", net ? Json(net->prefix) : Json(nullptr)},
        {"status", status},
        {"wgConfig", done ? wgConfigJson(*net, *d) : Json(nullptr)},
        {"cert", done ? d->cert : Json(nullptr)},
    };
}

// Registers the digest of the code a new device shows. The key for such a request comes from the
// caller's handshake keys, and failing those from its device record. Without a WireGuard key the
// request is refused as an unknown user.
Reply BackendModel::devicePending(const Json &rq, const Caller &c)
{
    if (c.userID.empty())
        return Reply::fail("user not found");
    PendingRec p;
    p.codeHash = text(rq, "codeHash");
    p.deviceID = text(rq, "deviceID");
    if (p.codeHash.empty() || p.deviceID.empty())
        throw RequestError("missing code digest or device id");
    p.userID = c.userID;
    p.wgPubKey = c.wgPubKey;
    p.edPubKey = c.edPubKey;
    if (c.device.is_object()) {
        if (p.wgPubKey.empty())
            p.wgPubKey = c.device.value("wgPubKey", std::string());
        if (p.edPubKey.empty())
            p.edPubKey = c.device.value("edPubKey", std::string());
        p.deviceInfo = c.device.value("deviceInfo", Json(nullptr));
    }
    if (p.wgPubKey.empty())
        return Reply::fail("user not found");
    p.publicIp = c.remoteAddress;
    p.createdAt = now();
    p.pendingID = "pnd_" + randomAlnum(20);
    // A code is registered once; old requests that were never completed go.
    const std::int64_t t = now();
    // Stale pending requests are swept only after twice the lifetime. Between one and two
    // lifetimes they stay, so a polling device can still read "expired". For example, with a
    // 10-minute lifetime, a request is swept at 20 minutes. Because equal digests are replaced, at
    // most one record exists per digest.
    std::erase_if(m_pendings, [&](const PendingRec &old) {
        return old.codeHash == p.codeHash
            || (old.status == "pending" && t >= old.createdAt + 2 * m_options.pendingLifetimeMs);
    });
    m_pendings.push_back(p);
    return Reply::ok(pendingJson(m_pendings.back()));
}

// Only the user who registered the request can poll it. For anyone else it looks the same as an
// unknown id.
Reply BackendModel::devicePendingCheck(const Json &rq, const Caller &c)
{
    const std::string id = text(rq, "pendingID");
    for (const auto &p : m_pendings)
        if (p.pendingID == id && p.userID == c.userID)
            return Reply::ok(pendingJson(p));
    throw RequestError("unknown pending request");
}

// Only administrators can add a device. codeToAdd is the plain code; acceptPending hashes it to
// find the request.
Reply BackendModel::addDevice(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    const DeviceRec &added = acceptPending(net, text(rq, "codeToAdd"), optionalText(rq, "nickname"));
    return Reply::ok(setupResponseJson(net, added, "Device added"));
}

// Looks for a live pending request by the SHA-256 digest of the entered code. Requests past their
// lifetime are refused here even if the sweep has not yet removed them.
DeviceRec &BackendModel::acceptPending(NetworkRec &net, const std::string &code, const std::string &nickname)
{
    const std::string hash = sha256Hex(code);
    PendingRec *pending = nullptr;
    for (auto &p : m_pendings)
        if (p.codeHash == hash && p.status == "pending" && now() < p.createdAt + m_options.pendingLifetimeMs)
            pending = &p;
    if (!pending)
        throw RequestError("no device is waiting with this code");

    std::string id = pending->deviceID;
    // The same user adding the same device id twice is refused. A clash with another user's device
    // gets a fresh random 32-character id, which pendingJson then reports to the new device.
    if (const DeviceRec *existing = net.device(id)) {
        if (existing->userID == pending->userID)
            throw RequestError("the device is already in this network");
        id = randomAlnum(32);
    }
    DeviceRec d;
    d.deviceID = id;
    d.userID = pending->userID;
    d.deviceInfo = pending->deviceInfo;
    d.nickname = nickname;
    d.wgPubKey = pending->wgPubKey;
    d.edPubKey = pending->edPubKey;
    d.publicIp = pending->publicIp;
    DeviceRec &added = addDeviceRecord(net, std::move(d), {});
    // These are set only after addDeviceRecord returns, so if adding throws, the request stays
    // pending.
    pending->status = "processed";
    pending->networkID = net.networkID;
    pending->assignedDeviceID = id;

    // The notice names the device by nickname, otherwise by its deviceInfo name, otherwise "A
    // device".
    std::string name = added.nickname;
    if (name.empty() && added.deviceInfo.is_object())
        name = added.deviceInfo.value("name", std::string());
    notify(net.ownerID, "Device added", (name.empty() ? std::string("A device") : name) + " joined " + net.name + ".",
           Json{{"networkID", net.networkID}, {"deviceID", id}});
    return added;
}

} // namespace zelvo::backend
