/*
 * Keeps one row per hub and one DeviceListModel per hub id, reused from one refresh to the next.
 * The first update overload makes each hub's device rows from its device map, and the second wraps
 * ready rows as ComparedRows. The third finds each hub's existing list by id, updates it, replaces
 * the hub rows and then disposes of the lists of hubs no longer present.
 */
#include "observable/hub_list_model.h"

#include "core/base/off_thread.h"

void HubListModel::update(const QList<GroupModelPtr> &hubs, const DeviceRowContext &context)
{
    // rows[i] belongs to hubs[i]; a null hub or one without a device map keeps an empty vector, so
    // the indices stay aligned.
    std::vector<std::vector<DeviceRow>> rows(std::size_t(hubs.size()));
    for (qsizetype i = 0; i < hubs.size(); ++i)
        if (hubs[i] && hubs[i]->devices)
            for (const auto &[_, device] : *hubs[i]->devices)
                if (device)
                    rows[std::size_t(i)].push_back(context.rowOf(*device));
    update(hubs, std::move(rows));
}

void HubListModel::update(const QList<GroupModelPtr> &hubs, std::vector<std::vector<DeviceRow>> deviceRows)
{
    std::vector<ComparedRows<DeviceRow>> compared(deviceRows.size());
    for (std::size_t i = 0; i < deviceRows.size(); ++i)
        compared[i].rows = std::move(deviceRows[i]);
    update(hubs, compared);
}

void HubListModel::update(const QList<GroupModelPtr> &hubs, std::vector<ComparedRows<DeviceRow>> &deviceRows)
{
    std::vector<HubRow> rows;
    rows.reserve(std::size_t(hubs.size()));
    QHash<QString, DeviceListModel *> devices;
    for (qsizetype i = 0; i < hubs.size(); ++i) {
        const GroupModelPtr &hub = hubs[i];
        // A null hub, or a later hub with an id already seen, is skipped: for hubs [A, B, A] only
        // two rows are made and the first A keeps the list.
        if (!hub || devices.contains(hub->groupID))
            continue;
        // take removes the list from m_devices, so what is left there after the loop is exactly
        // the lists of hubs that are gone.
        DeviceListModel *list = m_devices.take(hub->groupID);
        if (!list)
            list = new DeviceListModel(this);
        list->update(deviceRows[std::size_t(i)]);
        devices.insert(hub->groupID, list);
        // deviceCount is read after the list's update, so it counts the new rows.
        rows.push_back(HubRow{hub->groupID, hub->groupName, list->count(), list});
    }
    const QHash<QString, DeviceListModel *> gone = std::exchange(m_devices, devices);
    updateRows(m_rows, std::move(rows));
    // A delegate of a removed hub may still hold its list until the view lets it go. When
    // another network becomes current every hub goes: their thousands of rows are freed on a
    // worker, all in one.
    if (gone.isEmpty())
        return;
    auto goneRows = std::make_shared<std::vector<std::vector<DeviceRow>>>();
    for (DeviceListModel *list : gone) {
        // takeRows resets the list, so a delegate still holding it sees it empty; deleteLater
        // defers the deletion to the event loop.
        goneRows->push_back(list->takeRows());
        list->deleteLater();
    }
    zelvo::releaseOffThread(std::move(goneRows));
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
