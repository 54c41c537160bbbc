#pragma once
// The server's notifications in the order it listed them, one row per notification id.

#include "models/notification_model.h"
#include "observable/record_list_model.h"

struct NotificationRow {
    QString key; // the notification id
    QString title;
    QString body;
    qint64 createdAt = 0; // milliseconds since 1970
    bool unread = false;

    bool operator==(const NotificationRow &) const = default;
};

class NotificationListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { NotificationIdRole = Qt::UserRole + 1, TitleRole, BodyRole, CreatedAtRole, UnreadRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<NotificationModelPtr> &notifications);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<NotificationRow> m_rows;
};
