#pragma once
// This device's membership record in one network, and the network-creation request.

#include "models/json.h"
#include "models/ordered_map.h"
#include "models/signed_zelvo_object.h"
#include "models/wg_config_model.h"
#include "models/zelvo_certificate.h"

#include <QString>

#include <memory>
#include <optional>

class NetworkSetupResponse {
public:
    QString deviceID;
    // The server's error as its text form.
    std::optional<QString> error;
    std::optional<QString> networkID;
    std::optional<QString> ipDevice;
    // The network's gateway address.
    std::optional<QString> ipNetwork;
    std::optional<QString> msg;
    std::optional<QString> ownerID;
    // The network's address prefix.
    std::optional<QString> networkMask;
    std::optional<QString> networkName;
    std::optional<QString> edPubKey;
    std::optional<QString> wgPubKey;
    std::optional<QString> dnsName;
    std::optional<QString> port;
    WgConfigModelPtr wgConfig;
    SignedZelvoObjectPtr cert;
    std::optional<OrderedMap<bool>> admins;

    static std::shared_ptr<NetworkSetupResponse> fromJson(const Json &json);
    Json toJson() const;

    // The certificate decoded from "cert" on first use and kept; null without a "cert" or when
    // it does not decode. Never written.
    ZelvoCertificatePtr zelvoCertificate() const;

private:
    mutable ZelvoCertificatePtr m_zelvoCertificate;
};

using NetworkSetupResponsePtr = std::shared_ptr<NetworkSetupResponse>;

class NetworkSetupRequest {
public:
    QString deviceID;
    QString edPubKey;
    QString wgPubKey;
    QString networkName;

    Json toJson() const;
};
