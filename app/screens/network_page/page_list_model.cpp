#include "screens/network_page/page_list_model.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/state/user_role.h"

std::vector<PageRow> PageListModel::rowsOf(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions,
                                           const QSet<QString> &usingAnExitNode, bool admin)
{
    std::size_t total = 0;
    for (const GroupModelPtr &hub : hubs)
        total += 1 + (hub && hub->devices ? std::size_t(hub->devices->size()) : 0);
    std::vector<PageRow> rows;
    rows.reserve(total);
    const QString hubPrefix = QStringLiteral("h|");
    const QString devicePrefix = QStringLiteral("d|");
    const QChar bar = QLatin1Char('|');
    for (const GroupModelPtr &hub : hubs) {
        if (!hub)
            continue;
        PageRow head;
        head.key = hubPrefix + hub->groupID;
        head.isHub = true;
        head.hubID = hub->groupID;
        head.hubName = hub->groupName;
        head.deviceCount = hub->devices ? int(hub->devices->size()) : 0;
        rows.push_back(std::move(head));
        if (!hub->devices)
            continue;
        for (const auto &[id, device] : *hub->devices) {
            if (!device)
                continue;
            PageRow row;
            row.key = devicePrefix + hub->groupID + bar + device->deviceID;
            row.hubID = hub->groupID;
            row.card = DeviceCard::forDevice(*device, regions, usingAnExitNode, admin);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

void PageListModel::update(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions)
{
    update(rowsOf(hubs, regions, Utils::devicesUsingAnExitNode(), Utils::isNetworkAdmin()));
}

QVariant PageListModel::valueAt(std::size_t index, int role) const
{
    const PageRow &row = m_rows[index];
    switch (role) {
    case IsHubRole:
        return row.isHub;
    case HubIdRole:
        return row.hubID;
    case HubNameRole:
        return row.hubName;
    case DeviceCountRole:
        return row.deviceCount;
    case DeviceIdRole:
        return row.card.deviceID;
    case CardRole:
        return QVariant::fromValue(row.card);
    default:
        return {};
    }
}

QHash<int, QByteArray> PageListModel::roleNames() const
{
    return {{IsHubRole, "isHub"},       {HubIdRole, "hubId"},       {HubNameRole, "hubName"},
            {DeviceCountRole, "deviceCount"}, {DeviceIdRole, "deviceId"}, {CardRole, "card"}};
}
