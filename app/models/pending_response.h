#pragma once
// A pairing request as the server reports it; read only.

#include "models/json.h"
#include "models/signed_zelvo_object.h"
#include "models/wg_config_model.h"

#include <QString>

#include <memory>
#include <optional>

class PendingResponse {
public:
    QString pendingID;
    std::optional<QString> networkID;
    std::optional<QString> deviceID;
    std::optional<QString> networkMask;
    // "processed" once the network accepted the device.
    std::optional<QString> status;
    WgConfigModelPtr wgConfig;
    SignedZelvoObjectPtr cert;

    static std::shared_ptr<PendingResponse> fromJson(const Json &json);
};

using PendingResponsePtr = std::shared_ptr<PendingResponse>;
