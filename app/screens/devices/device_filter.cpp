/*
 * Searches a device's nickname, address and user-facing name for a substring, ignoring case.
 * filter keeps the matching devices in their given order.
 */
#include "screens/devices/device_filter.h"

#include "core/state/display_names.h"

namespace DeviceFilter {

bool matches(const Device &device, const QString &text)
{
    if (text.isEmpty())
        return true;
    const QString wanted = text.toLower();
    if (device.nickname && device.nickname->toLower().contains(wanted))
        return true;
    if (device.ipDevice && device.ipDevice->toLower().contains(wanted))
        return true;
    return Utils::getUserSavedDeviceName(device).toLower().contains(wanted);
}

QList<DevicePtr> filter(const QList<DevicePtr> &devices, const QString &text)
{
    // An empty text returns the list unchanged, null pointers included. Otherwise nulls are
    // dropped. For example, "LAB" matches the nickname "Lab-1".
    if (text.isEmpty())
        return devices;
    QList<DevicePtr> shown;
    for (const DevicePtr &device : devices)
        if (device && matches(*device, text))
            shown.append(device);
    return shown;
}

} // namespace DeviceFilter
