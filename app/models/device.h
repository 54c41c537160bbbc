#pragma once
// One device of a network, as the server lists it and as this device describes itself, with
// its name and model and its exit-node part; and the current network's device list.

#include "models/json.h"
#include "models/ordered_map.h"
#include "models/signed_zelvo_object.h"
#include "models/wg_config_model.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class DeviceInfo {
public:
    std::optional<QString> name;
    std::optional<QString> model;

    static std::shared_ptr<DeviceInfo> fromJson(const Json &json);
    // The same from a parsed document (json_dom.h).
    static std::shared_ptr<DeviceInfo> fromDom(const simdjson::dom::element &json);
    Json toJson() const;

    // This device's description of itself: "Windows" and "windows - " followed by the
    // computer's name ("windows - Unknown" when it cannot be read).
    static QCoro::Task<std::shared_ptr<DeviceInfo>> loadInfoAsync();
};

using DeviceInfoPtr = std::shared_ptr<DeviceInfo>;

class ExitNode {
public:
    std::optional<QString> listenPort;
    std::optional<QString> publicIp;
    bool isInUse = false;
    // The devices using this exit node: the using device's id -> its peer entry. Never written.
    std::optional<OrderedMap<WgPeerModelPtr>> peers;

    static std::shared_ptr<ExitNode> fromJson(const Json &json);
    static std::shared_ptr<ExitNode> fromDom(const simdjson::dom::element &json);
    Json toJson() const;
};

using ExitNodePtr = std::shared_ptr<ExitNode>;

class Device {
public:
    QString deviceID;
    DeviceInfoPtr deviceInfo;
    std::optional<QString> nickname;
    // Never read and never set; written as null.
    std::optional<QString> decryptedNickname;
    bool isUser = false;
    std::optional<QString> edPubKey;
    std::optional<QString> wgPubKey;
    std::optional<QString> ipDevice;
    SignedZelvoObjectPtr cert;
    ExitNodePtr exitNode;
    bool broadcastedAsExitNode = false;
    bool isVPN = false;
    std::optional<QString> vmID;
    std::optional<QString> vmRegion;
    WgConfigModelPtr wgConfig;
    std::optional<OrderedMap<bool>> groupIDs;
    // Hub id -> any value; only the keys matter.
    std::optional<Json> groupAdminIDs;
    bool isNetworkAdmin = false;

    static std::shared_ptr<Device> fromJson(const Json &json);
    static std::shared_ptr<Device> fromDom(const simdjson::dom::element &json);
    Json toJson() const;

    // This device as it describes itself (cached in AppState::thisDevice).
    static QCoro::Task<std::shared_ptr<Device>> loadThisDeviceAsync();
};

using DevicePtr = std::shared_ptr<Device>;

class DeviceList {
public:
    QList<DevicePtr> devices;

    Json toJson() const;
};

using DeviceListPtr = std::shared_ptr<DeviceList>;
