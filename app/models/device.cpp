#include "models/device.h"

#include "models/json_fields.h"

using namespace zelvo::json;

DeviceInfoPtr DeviceInfo::fromJson(const Json &json)
{
    static constexpr const char *R = "DeviceInfo";
    requireObject(json, R);
    auto m = std::make_shared<DeviceInfo>();
    m->name = optionalText(json, "name", R);
    m->model = optionalText(json, "model", R);
    return m;
}

Json DeviceInfo::toJson() const
{
    Json j = Json::object();
    j["name"] = write(name);
    j["model"] = write(model);
    return j;
}

ExitNodePtr ExitNode::fromJson(const Json &json)
{
    static constexpr const char *R = "ExitNode";
    requireObject(json, R);
    auto m = std::make_shared<ExitNode>();
    m->listenPort = optionalText(json, "listenPort", R);
    m->publicIp = optionalText(json, "publicIp", R);
    m->isInUse = boolOr(json, "isInUse", R, false);
    m->peers = optionalRecordMap<WgPeerModel>(json, "peers", R);
    return m;
}

Json ExitNode::toJson() const
{
    Json j = Json::object();
    j["listenPort"] = write(listenPort);
    j["publicIp"] = write(publicIp);
    j["isInUse"] = isInUse;
    return j;
}

DevicePtr Device::fromJson(const Json &json)
{
    static constexpr const char *R = "Device";
    requireObject(json, R);
    auto m = std::make_shared<Device>();
    m->deviceID = textOr(json, "deviceID", R, QString());
    m->deviceInfo = optionalRecord<DeviceInfo>(json, "deviceInfo", R);
    m->nickname = optionalText(json, "nickname", R);
    m->isUser = boolOr(json, "isUser", R, false);
    m->edPubKey = optionalText(json, "edPubKey", R);
    m->wgPubKey = optionalText(json, "wgPubKey", R);
    m->ipDevice = optionalText(json, "ipDevice", R);
    m->cert = optionalRecord<SignedZelvoObject>(json, "cert", R);
    m->exitNode = optionalRecord<ExitNode>(json, "exitNode", R);
    m->broadcastedAsExitNode = boolOr(json, "broadcastedAsExitNode", R, false);
    m->isVPN = boolOr(json, "isVPN", R, false);
    m->vmID = optionalText(json, "vmID", R);
    m->vmRegion = optionalText(json, "vmRegion", R);
    m->wgConfig = optionalRecord<WgConfigModel>(json, "wgConfig", R);
    m->groupIDs = optionalBoolMap(json, "groupIDs", R);
    m->groupAdminIDs = optionalObject(json, "groupAdminIDs", R);
    m->isNetworkAdmin = boolOr(json, "isNetworkAdmin", R, false);
    return m;
}

Json Device::toJson() const
{
    Json j = Json::object();
    j["deviceID"] = write(deviceID);
    j["deviceInfo"] = writeRecord(deviceInfo);
    j["nickname"] = write(nickname);
    j["decryptedNickname"] = write(decryptedNickname);
    j["isUser"] = isUser;
    j["edPubKey"] = write(edPubKey);
    j["wgPubKey"] = write(wgPubKey);
    j["ipDevice"] = write(ipDevice);
    j["cert"] = writeRecord(cert);
    j["exitNode"] = writeRecord(exitNode);
    j["broadcastedAsExitNode"] = broadcastedAsExitNode;
    j["isVPN"] = isVPN;
    j["vmID"] = write(vmID);
    j["vmRegion"] = write(vmRegion);
    j["wgConfig"] = writeRecord(wgConfig);
    j["groupIDs"] = write(groupIDs);
    j["groupAdminIDs"] = write(groupAdminIDs);
    j["isNetworkAdmin"] = isNetworkAdmin;
    return j;
}

Json DeviceList::toJson() const
{
    Json list = Json::array();
    for (const auto &device : devices)
        list.push_back(writeRecord(device));
    Json j = Json::object();
    j["devices"] = list;
    return j;
}
