/*
 * Model of the sealed envelope, a GenericModelClass that goes to and from JSON as two required
 * texts.
 */
#pragma once
// The sealed envelope {"password", "payload"}.

#include "models/generic_model_class.h"
#include "models/json.h"

#include <QString>

#include <memory>

class EncryptedObject : public GenericModelClass {
public:
    QString password;
    QString payload;

    static std::shared_ptr<EncryptedObject> fromJson(const Json &json);
    Json toJson() const;
};

using EncryptedObjectPtr = std::shared_ptr<EncryptedObject>;
