#include "models/notification_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

NotificationModelPtr NotificationModel::fromJson(const QString &id, const Json &json)
{
    static constexpr const char *R = "NotificationModel";
    requireObject(json, R);
    auto m = std::make_shared<NotificationModel>();
    m->notificationID = id;
    m->title = requireText(json, "title", R);
    m->body = optionalText(json, "body", R);
    m->data = optionalObject(json, "data", R);
    m->createdAt = requireInteger(json, "createdAt", R);
    const Json *status = present(json, "status");
    m->status = status && status->is_string() && status->get<std::string>() == "unread"
                    ? NotificationStatus::unread
                    : NotificationStatus::read;
    return m;
}

Json NotificationModel::toJson() const
{
    Json j = Json::object();
    j["notificationID"] = write(notificationID);
    j["title"] = write(title);
    j["body"] = write(body);
    j["data"] = write(data);
    j["createdAt"] = createdAt;
    j["status"] = write(enumName(status));
    return j;
}
