#include "models/signed_zelvo_object.h"

#include "models/json_fields.h"

using namespace zelvo::json;

SignedZelvoObjectPtr SignedZelvoObject::fromJson(const Json &json)
{
    static constexpr const char *R = "SignedZelvoObject";
    requireObject(json, R);
    auto m = std::make_shared<SignedZelvoObject>();
    m->data = requireText(json, "data", R);
    m->dataHash = requireText(json, "dataHash", R);
    m->signature = requireText(json, "signature", R);
    return m;
}

Json SignedZelvoObject::toJson() const
{
    Json j = Json::object();
    j["data"] = write(data);
    j["dataHash"] = write(dataHash);
    j["signature"] = write(signature);
    return j;
}
