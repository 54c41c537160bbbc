#include "models/encrypted_object.h"

#include "models/json_fields.h"

using namespace zelvo::json;

EncryptedObjectPtr EncryptedObject::fromJson(const Json &json)
{
    static constexpr const char *R = "EncryptedObject";
    requireObject(json, R);
    auto m = std::make_shared<EncryptedObject>();
    m->password = requireText(json, "password", R);
    m->payload = requireText(json, "payload", R);
    return m;
}

Json EncryptedObject::toJson() const
{
    Json j = Json::object();
    j["password"] = write(password);
    j["payload"] = write(payload);
    return j;
}
