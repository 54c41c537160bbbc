#pragma once
// A server notification; its id is the key under which the server lists it.

#include "models/enums.h"
#include "models/json.h"

#include <QString>

#include <memory>
#include <optional>

class NotificationModel {
public:
    QString notificationID;
    QString title;
    std::optional<QString> body;
    // Extra data, text -> any.
    std::optional<Json> data;
    // Milliseconds since 1970.
    qint64 createdAt = 0;
    NotificationStatus status = NotificationStatus::read;

    static std::shared_ptr<NotificationModel> fromJson(const QString &id, const Json &json);
    Json toJson() const;
};

using NotificationModelPtr = std::shared_ptr<NotificationModel>;
