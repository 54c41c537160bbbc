#pragma once
// A server warning; its id is the key under which the server lists it.

#include "models/json.h"

#include <QString>

#include <memory>

class WarningModel {
public:
    QString warningID;
    // Markdown, may hold links.
    QString message;
    // The warning blocks the user interface.
    bool block = false;
    // Milliseconds since 1970.
    qint64 expiresAt = 0;
    qint64 startsAt = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    static std::shared_ptr<WarningModel> fromJson(const QString &id, const Json &json);
    Json toJson() const;
};

using WarningModelPtr = std::shared_ptr<WarningModel>;
