/*
 * Sets up notifications by app name; the shortcut policy goes unused.
 */
#include "shell/desktop_notifier.h"

#include "core/utils/desktop_services.h"

void ServicesDesktopNotifier::setup(const QString &appName, const QString &)
{
    zelvo::desktopServices().setUpNotifications(appName);
}
