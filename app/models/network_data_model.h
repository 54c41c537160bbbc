#pragma once
// The network's data from the group listing: its expiry and when its private server started.

#include "models/json.h"

#include <QString>

#include <memory>
#include <optional>

class NetworkDataModel {
public:
    // Milliseconds since 1970.
    std::optional<qint64> planExpiration;
    std::optional<QString> networkID;
    // Milliseconds since 1970; the server sends it as number or as text.
    std::optional<qint64> vpnStartedAt;

    static std::shared_ptr<NetworkDataModel> fromJson(const Json &json);
    Json toJson() const;
};

using NetworkDataModelPtr = std::shared_ptr<NetworkDataModel>;
