#pragma once
// The device filter of the exit-node and search screens: a device matches a search text by its
// nickname, its address or the name this user sees for it, ignoring case.

#include "models/device.h"

#include <QList>
#include <QString>

namespace DeviceFilter {

// An empty text matches every device.
bool matches(const Device &device, const QString &text);
// The devices that match, in their order.
QList<DevicePtr> filter(const QList<DevicePtr> &devices, const QString &text);

} // namespace DeviceFilter
