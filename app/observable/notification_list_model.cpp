/*
 * Turns notification records into rows and serves them to views by role: update skips null
 * records, turns a missing body into an empty string and hands the rows to updateRows, while
 * valueAt and roleNames map each role to one field.
 */
#include "observable/notification_list_model.h"

void NotificationListModel::update(const QList<NotificationModelPtr> &notifications)
{
    std::vector<NotificationRow> rows;
    rows.reserve(std::size_t(notifications.size()));
    for (const NotificationModelPtr &n : notifications)
        if (n)
            rows.push_back(NotificationRow{n->notificationID, n->title, n->body.value_or(QString()), n->createdAt,
                                           n->status == NotificationStatus::unread});
    updateRows(m_rows, std::move(rows));
}

QVariant NotificationListModel::valueAt(std::size_t index, int role) const
{
    // index must be below count(); it is not checked here.
    const NotificationRow &row = m_rows[index];
    switch (role) {
    case NotificationIdRole:
        return row.key;
    case TitleRole:
        return row.title;
    case BodyRole:
        return row.body;
    case CreatedAtRole:
        return row.createdAt;
    case UnreadRole:
        return row.unread;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {{NotificationIdRole, "notificationId"},
            {TitleRole, "title"},
            {BodyRole, "body"},
            {CreatedAtRole, "createdAt"},
            {UnreadRole, "unread"}};
}
