/*
 * Maps Device, its DeviceInfo and ExitNode, and DeviceList to and from JSON through one field
 * table per type. Each type reads either an nlohmann value or a parsed simdjson element through
 * the same table, so both paths accept the same names and give the same defaults. Every device
 * field is optional on read; only the device list requires its "devices" member.
 */
#include "models/device.h"

#include "models/json_dom.h"

using namespace zelvo::json;

namespace {

// Both members may be absent, so an empty object reads as an info with no name and no model.
constexpr auto kDeviceInfo = fields<DeviceInfo>("DeviceInfo", optional("name", &DeviceInfo::name),
                                                optional("model", &DeviceInfo::model));

// "peers" is only ever read: the server fills it in.
constexpr auto kExitNode = fields<ExitNode>("ExitNode", optional("listenPort", &ExitNode::listenPort),
                                            optional("publicIp", &ExitNode::publicIp),
                                            optional("isInUse", &ExitNode::isInUse),
                                            optional("peers", &ExitNode::peers).neverWritten());

using D = Device;

// decryptedNickname is written on output but never taken from input, so a value sent in JSON is
// dropped on read.
constexpr auto kDevice = fields<D>(
    "Device", optional("deviceID", &D::deviceID), optional("deviceInfo", &D::deviceInfo),
    optional("nickname", &D::nickname), optional("decryptedNickname", &D::decryptedNickname).neverRead(),
    optional("isUser", &D::isUser), optional("edPubKey", &D::edPubKey), optional("wgPubKey", &D::wgPubKey),
    optional("ipDevice", &D::ipDevice), optional("cert", &D::cert), optional("exitNode", &D::exitNode),
    optional("broadcastedAsExitNode", &D::broadcastedAsExitNode), optional("isVPN", &D::isVPN),
    optional("vmID", &D::vmID), optional("vmRegion", &D::vmRegion), optional("wgConfig", &D::wgConfig),
    optional("groupIDs", &D::groupIDs), optional("groupAdminIDs", &D::groupAdminIDs),
    optional("isNetworkAdmin", &D::isNetworkAdmin));

// Only written here: no read is defined for the list, whose "devices" member is required by the
// table.
constexpr auto kDeviceList = fields<DeviceList>("DeviceList", required("devices", &DeviceList::devices));

} // namespace

DeviceInfoPtr DeviceInfo::fromJson(const Json &json) { return kDeviceInfo.read(json); }

DeviceInfoPtr DeviceInfo::fromDom(const simdjson::dom::element &json) { return readDom(kDeviceInfo, json); }

Json DeviceInfo::toJson() const { return kDeviceInfo.write(*this); }

ExitNodePtr ExitNode::fromJson(const Json &json) { return kExitNode.read(json); }

ExitNodePtr ExitNode::fromDom(const simdjson::dom::element &json) { return readDom(kExitNode, json); }

Json ExitNode::toJson() const { return kExitNode.write(*this); }

DevicePtr Device::fromJson(const Json &json) { return kDevice.read(json); }

DevicePtr Device::fromDom(const simdjson::dom::element &json) { return readDom(kDevice, json); }

Json Device::toJson() const { return kDevice.write(*this); }

Json DeviceList::toJson() const { return kDeviceList.write(*this); }
