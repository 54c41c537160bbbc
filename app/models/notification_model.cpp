#include "models/notification_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

// Unread only for the exact text "unread"; any other value, of any kind, is read.
struct Status {
    static NotificationStatus read(const Json &value, const char *, const char *)
    {
        return value.is_string() && value.get<std::string>() == "unread" ? NotificationStatus::unread
                                                                         : NotificationStatus::read;
    }
    static Json write(NotificationStatus status) { return zelvo::json::write(enumName(status)); }
};

using M = NotificationModel;

// The id is the key under which the server lists the notification, not a key of its own.
constexpr auto kFields = fields<M>("NotificationModel",
                                   optional("notificationID", &M::notificationID).neverRead(),
                                   required("title", &M::title), optional("body", &M::body),
                                   optional("data", &M::data), required("createdAt", &M::createdAt),
                                   optional<Status>("status", &M::status));

} // namespace

NotificationModelPtr NotificationModel::fromJson(const QString &id, const Json &json)
{
    auto m = kFields.read(json);
    m->notificationID = id;
    return m;
}

Json NotificationModel::toJson() const { return kFields.write(*this); }
