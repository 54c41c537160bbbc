#include "models/pending_response.h"

#include "models/json_fields.h"

using namespace zelvo::json;

PendingResponsePtr PendingResponse::fromJson(const Json &json)
{
    static constexpr const char *R = "PendingResponse";
    requireObject(json, R);
    auto m = std::make_shared<PendingResponse>();
    m->pendingID = requireText(json, "pendingID", R);
    m->networkID = optionalText(json, "networkID", R);
    m->deviceID = optionalText(json, "deviceID", R);
    m->networkMask = optionalText(json, "networkMask", R);
    m->status = optionalText(json, "status", R);
    m->wgConfig = optionalRecord<WgConfigModel>(json, "wgConfig", R);
    m->cert = optionalRecord<SignedZelvoObject>(json, "cert", R);
    return m;
}
