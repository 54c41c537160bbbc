#include "models/wg_config_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

WgInterfaceModelPtr WgInterfaceModel::fromJson(const Json &json)
{
    static constexpr const char *R = "WgInterfaceModel";
    requireObject(json, R);
    auto m = std::make_shared<WgInterfaceModel>();
    m->privateKey = optionalText(json, "privateKey", R);
    m->address = requireText(json, "address", R);
    m->listenPort = requireInteger(json, "listenPort", R);
    m->dns = optionalText(json, "dns", R);
    return m;
}

Json WgInterfaceModel::toJson() const
{
    Json j = Json::object();
    j["privateKey"] = write(privateKey);
    j["address"] = write(address);
    j["listenPort"] = listenPort;
    j["dns"] = write(dns);
    return j;
}

WgPeerModelPtr WgPeerModel::fromJson(const Json &json)
{
    static constexpr const char *R = "WgPeerModel";
    requireObject(json, R);
    auto m = std::make_shared<WgPeerModel>();
    m->publicKey = requireText(json, "publicKey", R);
    m->endpoint = optionalText(json, "endpoint", R);
    m->allowedIPs = requireText(json, "allowedIPs", R);
    m->preSharedKey = optionalText(json, "preSharedKey", R);
    return m;
}

Json WgPeerModel::toJson() const
{
    Json j = Json::object();
    j["publicKey"] = write(publicKey);
    j["endpoint"] = write(endpoint);
    j["allowedIPs"] = write(allowedIPs);
    j["preSharedKey"] = write(preSharedKey);
    return j;
}

WgConfigModelPtr WgConfigModel::fromJson(const Json &json)
{
    static constexpr const char *R = "WgConfigModel";
    requireObject(json, R);
    auto m = std::make_shared<WgConfigModel>();
    m->interface = requireRecord<WgInterfaceModel>(json, "interface", R);
    const Json *peers = present(json, "peers");
    if (!peers)
        fail(R, "peers", "is missing");
    if (!peers->is_array())
        fail(R, "peers", "is not a list");
    for (const auto &peer : *peers) {
        if (!peer.is_object())
            fail(R, "peers", "holds a value that is not a map");
        m->peers.append(WgPeerModel::fromJson(peer));
    }
    return m;
}

Json WgConfigModel::toJson() const
{
    Json j = Json::object();
    j["interface"] = writeRecord(interface);
    Json list = Json::array();
    for (const auto &peer : peers)
        list.push_back(writeRecord(peer));
    j["peers"] = list;
    return j;
}
