/*
 * Refreshes the notification list from AppState and keeps the unread count that the badge shows.
 */
#include "observable/notifications_state.h"

#include "core/state/app_state.h"
#include "observable/observed_state.h"

NotificationsState::NotificationsState(QObject *parent)
    : QObject(parent), m_notifications(new NotificationListModel(this))
{
}

NotificationsState &NotificationsState::instance()
{
    return *ObservedState::instance().notifications();
}

NotificationsState *NotificationsState::create(QQmlEngine *, QJSEngine *)
{
    return keptByCpp(instance());
}

void NotificationsState::refresh()
{
    m_notifications->update(AppState::userNotifications);
    const int unread = int(AppState::userNotificationsBadgeCount());
    // Emits only on a change: a count going from 3 to 3 emits nothing.
    if (unread != m_unreadCount) {
        m_unreadCount = unread;
        emit unreadCountChanged();
    }
}
