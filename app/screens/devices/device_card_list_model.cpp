/*
 * Builds the card rows for a device list and serves them to the view by role. update turns each
 * device into a row and passes the new rows, with the current ones, to updateRows. valueAt answers
 * each role query from m_rows.
 */
#include "screens/devices/device_card_list_model.h"

#include "core/state/display_names.h"
#include "widgets/elements.h"

// Compares the key, name, address and each shown card field one by one. So two rows with the same
// device id but a changed title or flag count as different.
bool DeviceCardRow::operator==(const DeviceCardRow &other) const
{
    const DeviceCard &a = card;
    const DeviceCard &b = other.card;
    return key == other.key && name == other.name && address == other.address && a.deviceID == b.deviceID
        && a.icon == b.icon && a.title == b.title && a.subtitle == b.subtitle && a.trailing == b.trailing
        && a.flag == b.flag && a.broadcasts == b.broadcasts;
}

QHash<int, QByteArray> DeviceCardListModel::roleNames() const
{
    return {{DeviceIdRole, "deviceId"}, {CardRole, "card"}, {NameRole, "name"}, {AddressRole, "address"}};
}

void DeviceCardListModel::update(const QList<DevicePtr> &devices, const QList<CountryRegionModelPtr> &regions)
{
    std::vector<DeviceCardRow> next;
    next.reserve(std::size_t(devices.size()));
    // Null device pointers are skipped, so there can be fewer rows than devices. A missing address
    // becomes an empty string.
    for (const DevicePtr &device : devices)
        if (device)
            next.push_back({device->deviceID, Elements::getListTilePerDevice(*device, regions),
                            Utils::getUserSavedDeviceName(*device), device->ipDevice.value_or(QString())});
    updateRows(m_rows, std::move(next));
}

QVariant DeviceCardListModel::valueAt(std::size_t index, int role) const
{
    // There is no bounds check here: index must be below m_rows.size().
    const DeviceCardRow &row = m_rows[index];
    switch (role) {
    case DeviceIdRole:
        return row.key;
    case CardRole:
        return QVariant::fromValue(row.card);
    case NameRole:
        return row.name;
    case AddressRole:
        return row.address;
    default:
        return {};
    }
}
