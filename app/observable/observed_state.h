#pragma once
// The one reader of the process-wide state that views see. It holds the observable areas and
// refreshes all of them whenever a notification says the state may have changed (the names of
// refreshingNotifications()); a screen that changes the state itself calls refresh(). It is made
// with the first QML engine, before any screen subscribes, so a screen that reacts to the same
// notification already reads the new values; only the device lists of a network of 200 devices
// or more follow a little later, a slice at a time (NetworkDevices::refreshed says when).
//
// The areas, their properties and roles are listed in the README's architecture section.

#include <QJSEngine>
#include <QObject>

class CurrentNetwork;
class NetworkDevices;
class NotificationsState;
class PrivateServers;

class ObservedState : public QObject {
    Q_OBJECT

public:
    static ObservedState &instance();

    // The notifications after which the state is read again.
    static const QList<const char *> &refreshingNotifications();

    CurrentNetwork *currentNetwork() const { return m_currentNetwork; }
    NetworkDevices *networkDevices() const { return m_networkDevices; }
    NotificationsState *notifications() const { return m_notifications; }
    PrivateServers *privateServers() const { return m_privateServers; }

    // Reads every area again; areas and rows that did not change emit nothing.
    void refresh();

private:
    ObservedState();

    CurrentNetwork *m_currentNetwork;
    NetworkDevices *m_networkDevices;
    NotificationsState *m_notifications;
    PrivateServers *m_privateServers;
};

// A process-wide object handed to QML engines, which must not delete it.
template <typename T>
T *keptByCpp(T &object)
{
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}
