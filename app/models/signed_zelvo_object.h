#pragma once
// A signed object: "data" is the base64 of a JSON text, "dataHash" the lower-case hexadecimal
// SHA-256 of "data", "signature" the base64 Ed25519 signature.

#include "models/generic_model_class.h"
#include "models/json.h"

#include <QString>

#include <memory>

class SignedZelvoObject : public GenericModelClass {
public:
    QString data;
    QString dataHash;
    QString signature;

    static std::shared_ptr<SignedZelvoObject> fromJson(const Json &json);
    // The same from a parsed document (json_dom.h).
    static std::shared_ptr<SignedZelvoObject> fromDom(const simdjson::dom::element &json);
    Json toJson() const;
};

using SignedZelvoObjectPtr = std::shared_ptr<SignedZelvoObject>;
