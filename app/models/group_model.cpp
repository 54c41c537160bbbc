#include "models/group_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

GroupModelPtr GroupModel::fromJson(const Json &json)
{
    static constexpr const char *R = "GroupModel";
    requireObject(json, R);
    auto m = std::make_shared<GroupModel>();
    m->groupID = requireText(json, "groupID", R);
    m->networkID = requireText(json, "networkID", R);
    m->groupName = requireText(json, "groupName", R);
    m->createdAt = optionalTextForm(json, "createdAt").value_or(QStringLiteral("null"));
    m->updatedAt = optionalTextForm(json, "updatedAt").value_or(QStringLiteral("null"));
    m->admins = optionalBoolMap(json, "admins", R).value_or(OrderedMap<bool>());
    m->devices = optionalRecordMap<Device>(json, "devices", R);
    return m;
}

Json GroupModel::toJson() const
{
    Json j = Json::object();
    j["groupID"] = write(groupID);
    j["networkID"] = write(networkID);
    j["groupName"] = write(groupName);
    j["createdAt"] = integerOrNull(createdAt);
    j["updatedAt"] = integerOrNull(updatedAt);
    j["admins"] = write(admins);
    j["devices"] = devices ? writeRecordMap(*devices) : Json(nullptr);
    return j;
}
