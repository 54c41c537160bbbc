// Enrolment keys: certificates an administrator issues for machines that enrol later.
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

// Keeps a network's enrolment keys as JSON objects in its certificates map, keyed by certificate
// id. The list, save and delete requests each resolve the network and call requireAdmin with the
// caller before touching the map. Save stores the whole request as the record, after checking that
// certificateID is non-empty, that expireAt parses fully as a number greater than now(), and that
// the id is not already used. useCertificate serves the control command without any admin check
// and overwrites devicesInUse on an existing key.
Reply BackendModel::listCertificates(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    return Reply::ok(Json{{"certificates", net.certificates}});
}

Reply BackendModel::saveCertificate(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    const std::string id = text(rq, "certificateID");
    const std::string expireAt = text(rq, "expireAt");
    text(rq, "ownerID");
    text(rq, "role");
    if (id.empty())
        throw RequestError("missing certificateID");
    std::size_t used = 0;
    const long long expiry = std::stoll(expireAt, &used);
    if (used != expireAt.size())
        throw RequestError("expireAt is not a number");
    if (expiry <= now())
        throw RequestError("the key has expired");
    if (net.certificates.contains(id))
        throw RequestError("a key with this id exists");
    net.certificates[id] = rq;
    return Reply::ok(Json{{"certificateID", id}, {"saved", true}});
}

Reply BackendModel::deleteCertificate(const Json &rq, const Caller &c)
{
    NetworkRec &net = networkOrThrow(rq);
    requireAdmin(net, c);
    const std::string id = text(rq, "certificateID");
    if (!net.certificates.contains(id))
        throw RequestError("key not found");
    net.certificates.erase(id);
    return Reply::ok(Json{{"certificateID", id}, {"deleted", true}});
}

Json BackendModel::useCertificate(const Json &cmd)
{
    NetworkRec &net = networkOrThrow(cmd);
    const std::string id = text(cmd, "certificateID");
    if (!net.certificates.contains(id))
        throw RequestError("key not found");
    net.certificates[id]["devicesInUse"] = field(cmd, "devicesInUse").get<std::int64_t>();
    return Json{{"certificate", net.certificates[id]}};
}

} // namespace zelvo::backend
