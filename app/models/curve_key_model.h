#pragma once
// The device key pair: the private key and the two public keys derived from it, all base64.

#include "models/json.h"

#include <QString>

#include <memory>

class CurveKeyModel {
public:
    QString privateKey;
    QString wgPubKey;
    QString edPubKey;

    static std::shared_ptr<CurveKeyModel> fromJson(const Json &json);
    Json toJson() const;
};

using CurveKeyModelPtr = std::shared_ptr<CurveKeyModel>;
