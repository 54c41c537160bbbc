/*
 * Makes the process's one ObservedState and its four areas, subscribes to each refreshing
 * notification, and reads the state once while it is being built.
 */
#include "observable/observed_state.h"

#include "core/events/app_notification_center.h"
#include "observable/current_network.h"
#include "observable/network_devices.h"
#include "observable/notifications_state.h"
#include "observable/private_servers.h"

ObservedState &ObservedState::instance()
{
    // Made on the first call and never deleted, so it outlives any QML engine holding its areas.
    static ObservedState *state = new ObservedState;
    return *state;
}

const QList<const char *> &ObservedState::refreshingNotifications()
{
    using namespace AppNotificationName;
    static const QList<const char *> names{syncAll,
                                           currentNetworkWasChanged,
                                           zelvoWasJoined,
                                           zelvoFriendlyNameWasChanged,
                                           myDeviceWasRemovedFromNetwork,
                                           anotherDeviceRemoved,
                                           groupListWasUpdated};
    return names;
}

ObservedState::ObservedState()
    : m_currentNetwork(new CurrentNetwork(this)),
      m_networkDevices(new NetworkDevices(this)),
      m_notifications(new NotificationsState(this)),
      m_privateServers(new PrivateServers(this))
{
    // The servers are read from the device rows, which a large network brings a little later.
    connect(m_networkDevices, &NetworkDevices::refreshed, this,
            [this] { m_privateServers->refresh(m_networkDevices->devices()->rows()); });
    for (const char *name : refreshingNotifications())
        AppNotificationCenter::subscribe(QString::fromLatin1(name), this, [this](const QVariant &) { refresh(); });
    // The first read, so the areas hold values before any notification arrives.
    refresh();
}

void ObservedState::refresh()
{
    m_currentNetwork->refresh();
    m_notifications->refresh();
    // Last, because a large network's rows may be applied only later in slices, while the other
    // areas are done when this returns.
    m_networkDevices->refresh();
}
