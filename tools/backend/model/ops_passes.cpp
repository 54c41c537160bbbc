// Join passes: a code that admits a number of devices to an administrator's servers. Failures are
// answered inside the reply map, as the client reads them.
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

namespace {

Json passError(const char *code) { return Json{{"error", code}}; }

} // namespace

// Reports on a pass without using it up. The first pass with the code is taken. An expiresAt of 0
// means the pass never expires.
Reply BackendModel::validatePass(const Json &rq, const Caller &)
{
    const std::string code = text(rq, "code");
    for (const auto &p : m_passes) {
        if (p.code != code)
            continue;
        if (p.expiresAt && now() >= p.expiresAt)
            return Reply::ok(passError("expired"));
        if (p.remaining <= 0)
            return Reply::ok(passError("fully_redeemed"));
        return Reply::ok(Json{{"remaining", p.remaining}, {"maxDevices", p.maxDevices},
                              {"hubDevices", p.hubDevices}, {"adminNetworkName", p.adminNetworkName},
                              {"expiresAt", p.expiresAt ? Json(p.expiresAt) : Json(nullptr)}});
    }
    return Reply::ok(passError("invalid_code"));
}

// Checks run in order: code, expiry, remaining count, network, membership, device list, then size.
// Each failure returns its error code without touching the pass.
Reply BackendModel::redeemPass(const Json &rq, const Caller &c)
{
    const std::string code = text(rq, "code");
    PassRec *pass = nullptr;
    for (auto &p : m_passes)
        if (p.code == code)
            pass = &p;
    if (!pass)
        return Reply::ok(passError("invalid_code"));
    if (pass->expiresAt && now() >= pass->expiresAt)
        return Reply::ok(passError("expired"));
    if (pass->remaining <= 0)
        return Reply::ok(passError("fully_redeemed"));

    NetworkRec *net = network(text(rq, "networkID"));
    if (!net)
        return Reply::ok(passError("redeem_failed"));
    // A caller counts as a member if they are a network administrator or own any device in the
    // network.
    bool member = isNetworkAdmin(*net, c.userID);
    for (const auto &d : net->devices)
        member = member || (!c.userID.empty() && d.userID == c.userID);
    if (!member)
        return Reply::ok(passError("redeem_failed"));
    const Json &devices = field(rq, "devices");
    if (!devices.is_array() || devices.empty())
        return Reply::ok(passError("device_setup_failed"));
    // Every entry must be an object whose deviceID names a device already in this network. One bad
    // entry rejects the whole batch.
    for (const auto &d : devices)
        if (!d.is_object() || !d.contains("deviceID") || !d["deviceID"].is_string()
            || !net->device(d["deviceID"].get<std::string>()))
            return Reply::ok(passError("device_setup_failed"));
    // There is no partial redemption. For example, with 2 devices remaining, a request for 3 is
    // refused as fully_redeemed and 2 stay.
    if (static_cast<std::int64_t>(devices.size()) > pass->remaining)
        return Reply::ok(passError("fully_redeemed"));

    // The count is lowered and the redemption is recorded with the whole devices array and the
    // time.
    pass->remaining -= static_cast<std::int64_t>(devices.size());
    pass->redemptions.push_back(Json{{"networkID", net->networkID}, {"userID", c.userID}, {"devices", devices}, {"at", now()}});
    return Reply::ok(Json{{"success", true}, {"redeemed", devices.size()}, {"remaining", pass->remaining},
                          {"adminNetworkName", pass->adminNetworkName}});
}

} // namespace zelvo::backend
