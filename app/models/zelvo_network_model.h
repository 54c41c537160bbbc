#pragma once
// One joined network as this client stores it.

#include "models/json.h"
#include "models/network_setup_response.h"

#include <QString>

#include <memory>
#include <optional>

class ZelvoNetworkModel {
public:
    std::optional<QString> networkID;
    std::optional<QString> deviceID;
    // The name the user gave the network locally.
    std::optional<QString> friendlyName;
    NetworkSetupResponsePtr networkSetupResponse;
    // The device this device uses as its exit node.
    std::optional<QString> deviceIDExitNode;

    static std::shared_ptr<ZelvoNetworkModel> fromJson(const Json &json);
    Json toJson() const;
};

using ZelvoNetworkModelPtr = std::shared_ptr<ZelvoNetworkModel>;
