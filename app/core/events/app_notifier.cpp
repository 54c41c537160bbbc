/*
 * Provides one shared instance that turns "this device was removed" into a name-only post, so
 * every observer receives a null QVariant.
 */
#include "core/events/app_notifier.h"

#include "core/events/app_notification_center.h"

AppNotifier &AppNotifier::shared()
{
    static AppNotifier instance;
    return instance;
}

void AppNotifier::notifyMyDeviceWasRemovedFromNetwork()
{
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::myDeviceWasRemovedFromNetwork));
}
