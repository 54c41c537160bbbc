#pragma once
// The server's notifications and how many of them are unread (the settings tab's badge).

#include "observable/notification_list_model.h"

#include <QObject>
#include <QQmlEngine>

class NotificationsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(NotificationListModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    explicit NotificationsState(QObject *parent);

    static NotificationsState &instance();
    static NotificationsState *create(QQmlEngine *, QJSEngine *);

    NotificationListModel *notifications() const { return m_notifications; }
    int unreadCount() const { return m_unreadCount; }

    // Reads the state again.
    void refresh();

signals:
    void unreadCountChanged();

private:
    NotificationListModel *m_notifications;
    int m_unreadCount = 0;
};
