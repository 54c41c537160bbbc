#include "observable/hub_list_model.h"

void HubListModel::update(const QList<GroupModelPtr> &hubs, const DeviceRowContext &context)
{
    std::vector<HubRow> rows;
    rows.reserve(std::size_t(hubs.size()));
    QHash<QString, DeviceListModel *> devices;
    for (const GroupModelPtr &hub : hubs) {
        if (!hub || devices.contains(hub->groupID))
            continue;
        DeviceListModel *list = m_devices.take(hub->groupID);
        if (!list)
            list = new DeviceListModel(this);
        QList<DevicePtr> members;
        if (hub->devices) {
            members.reserve(hub->devices->size());
            for (const auto &[_, device] : *hub->devices)
                members.append(device);
        }
        list->update(members, context);
        devices.insert(hub->groupID, list);
        rows.push_back(HubRow{hub->groupID, hub->groupName, list->count(), list});
    }
    const QHash<QString, DeviceListModel *> gone = std::exchange(m_devices, devices);
    updateRows(m_rows, std::move(rows));
    // A delegate of a removed hub may still hold its list until the view lets it go.
    for (DeviceListModel *list : gone)
        list->deleteLater();
}

QVariant HubListModel::valueAt(std::size_t index, int role) const
{
    const HubRow &row = m_rows[index];
    switch (role) {
    case HubIdRole:
        return row.key;
    case NameRole:
        return row.name;
    case DeviceCountRole:
        return row.deviceCount;
    case DevicesRole:
        return QVariant::fromValue(row.devices);
    default:
        return {};
    }
}

QHash<int, QByteArray> HubListModel::roleNames() const
{
    return {{HubIdRole, "hubId"}, {NameRole, "name"}, {DeviceCountRole, "deviceCount"}, {DevicesRole, "devices"}};
}
