#include "models/zelvo_network_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

ZelvoNetworkModelPtr ZelvoNetworkModel::fromJson(const Json &json)
{
    static constexpr const char *R = "ZelvoNetworkModel";
    requireObject(json, R);
    auto m = std::make_shared<ZelvoNetworkModel>();
    m->networkID = optionalText(json, "networkID", R);
    m->deviceID = optionalText(json, "deviceID", R);
    m->friendlyName = optionalText(json, "friendlyName", R);
    m->networkSetupResponse = requireRecord<NetworkSetupResponse>(json, "networkSetupResponse", R);
    m->deviceIDExitNode = optionalText(json, "deviceIDExitNode", R);
    return m;
}

Json ZelvoNetworkModel::toJson() const
{
    Json j = Json::object();
    j["networkID"] = write(networkID);
    j["deviceID"] = write(deviceID);
    j["friendlyName"] = write(friendlyName);
    j["networkSetupResponse"] = writeRecord(networkSetupResponse);
    j["deviceIDExitNode"] = write(deviceIDExitNode);
    return j;
}
