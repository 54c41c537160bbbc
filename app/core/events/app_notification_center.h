#pragma once
// In-process publish/subscribe by name between screens and core operations. Every callback runs
// as its own zero-delay task after the poster's current step, never inside the post.

#include <QString>
#include <QVariant>
#include <functional>

class QObject;

// The notification names of the system.
namespace AppNotificationName {
inline constexpr const char *syncAll = "syncAllNotification";
inline constexpr const char *myDeviceWasRemovedFromNetwork = "myDeviceWasRemovedFromNetworkNotification";
inline constexpr const char *currentNetworkWasChanged = "currentNetworkWasChangedNotification";
inline constexpr const char *zelvoWasJoined = "zelvoWasJoinedNotification";
inline constexpr const char *zelvoFriendlyNameWasChanged = "zelvoFriendlyNameWasChangedNotification";
// Carries the code taken from an add-device link (text).
inline constexpr const char *deepLinkAddDevice = "deepLinkAddDeviceNotification";
inline constexpr const char *avatarScreenShouldChange = "avatarScreenShouldChangeNotification";
inline constexpr const char *vpnTypeWasChanged = "vpnTypeWasChangedNotification";
// Observed, but nothing posts these.
inline constexpr const char *warningReceived = "warningReceivedNotification";
inline constexpr const char *anotherDeviceRemoved = "anotherDeviceRemovedNotification";
inline constexpr const char *groupListWasUpdated = "groupListWasUpdatedNotification";
inline constexpr const char *notificationWasTaped = "notificationWasTapedNotification";
inline constexpr const char *switchToSettingsTab = "switchToSettingsTabNotification";
} // namespace AppNotificationName

class AppNotificationCenter {
public:
    // Receives the posted value; a null QVariant when the post carried none.
    using Callback = std::function<void(const QVariant &value)>;

    // Registers or replaces the observer's callback for the name. A new observer goes to the end
    // of the name's order; a known one keeps its place. An observer that is destroyed is removed
    // from every name, and tasks already posted for it are dropped.
    static void subscribe(const QString &name, QObject *observer, Callback callback);
    // Removes the observer from every name.
    static void unsubscribe(QObject *observer);
    // Schedules one task per callback subscribed now, in subscription order; returns at once.
    static void post(const QString &name, const QVariant &options = QVariant());

    // Observers currently subscribed to the name.
    static int observerCount(const QString &name);
};
