#include "models/warning_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

WarningModelPtr WarningModel::fromJson(const QString &id, const Json &json)
{
    static constexpr const char *R = "WarningModel";
    requireObject(json, R);
    auto m = std::make_shared<WarningModel>();
    m->warningID = id;
    m->message = requireText(json, "message", R);
    m->block = requireBool(json, "block", R);
    m->expiresAt = requireInteger(json, "expiresAt", R);
    m->startsAt = requireInteger(json, "startsAt", R);
    m->createdAt = requireInteger(json, "createdAt", R);
    m->updatedAt = requireInteger(json, "updatedAt", R);
    return m;
}

Json WarningModel::toJson() const
{
    Json j = Json::object();
    j["warningID"] = write(warningID);
    j["message"] = write(message);
    j["block"] = block;
    j["expiresAt"] = expiresAt;
    j["startsAt"] = startsAt;
    j["createdAt"] = createdAt;
    j["updatedAt"] = updatedAt;
    return j;
}
