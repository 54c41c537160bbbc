#pragma once
// One Quillon hub of a network, with its administrators and its devices.

#include "models/device.h"
#include "models/json.h"
#include "models/ordered_map.h"

#include <QString>

#include <memory>
#include <optional>

class GroupModel {
public:
    QString groupID;
    QString networkID;
    QString groupName;
    // Text forms of the server's times (integers); "null" when absent.
    QString createdAt = QStringLiteral("null");
    QString updatedAt = QStringLiteral("null");
    OrderedMap<bool> admins;
    // Device id -> device, in the order the server listed them.
    std::optional<OrderedMap<DevicePtr>> devices;

    static std::shared_ptr<GroupModel> fromJson(const Json &json);
    // The same from a parsed document (json_dom.h).
    static std::shared_ptr<GroupModel> fromDom(const simdjson::dom::element &json);
    // The times are written as integers; a time that is not one ("null") is written as null.
    Json toJson() const;
};

using GroupModelPtr = std::shared_ptr<GroupModel>;
