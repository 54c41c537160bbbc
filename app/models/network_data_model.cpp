#include "models/network_data_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

NetworkDataModelPtr NetworkDataModel::fromJson(const Json &json)
{
    static constexpr const char *R = "NetworkDataModel";
    requireObject(json, R);
    auto m = std::make_shared<NetworkDataModel>();
    m->planExpiration = optionalInteger(json, "planExpiration", R);
    m->networkID = optionalText(json, "networkID", R);
    m->vpnStartedAt = optionalIntegerForm(json, "vpnStartedAt", R);
    return m;
}

Json NetworkDataModel::toJson() const
{
    Json j = Json::object();
    j["planExpiration"] = write(planExpiration);
    j["networkID"] = write(networkID);
    j["vpnStartedAt"] = write(vpnStartedAt);
    return j;
}
