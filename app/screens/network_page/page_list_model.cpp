/*
 * Turns the hub list into flat rows. RowsBuilder walks the hubs and their device maps and makes
 * one row per next() call, so the same walk serves both a full loop and the sliced coroutine.
 * update() either runs the walk to the end and hands the rows to updateRows, or, when SlicedRows
 * judges the count large, makes and compares them in slices. Old records and rows are released off
 * the thread.
 */
#include "screens/network_page/page_list_model.h"

#include "core/base/off_thread.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/state/user_role.h"

// Makes the rows one at a time: a hub's bar, then the cards of its devices.
class PageListModel::RowsBuilder {
public:
    RowsBuilder(QList<GroupModelPtr> hubs, QList<CountryRegionModelPtr> regions, QSet<QString> usingAnExitNode,
                bool admin)
        : m_hubs(std::move(hubs)), m_regions(std::move(regions)), m_usingAnExitNode(std::move(usingAnExitNode)),
          m_admin(admin)
    {
        // Reserves the full count from size(): one bar per hub plus one card per device, and null
        // hubs and devices still count.
        m_rows.reserve(size(m_hubs));
    }

    static std::size_t size(const QList<GroupModelPtr> &hubs)
    {
        std::size_t total = 0;
        for (const GroupModelPtr &hub : hubs)
            total += 1 + (hub && hub->devices ? std::size_t(hub->devices->size()) : 0);
        return total;
    }

    // One more row; false once every row is made.
    bool next()
    {
        // Resumes where the last call stopped: m_hub and m_member hold the position, and moving on
        // to the next hub resets m_member to -1 so that hub's bar comes first.
        for (; m_hub < m_hubs.size(); ++m_hub, m_member = -1) {
            const GroupModel *hub = m_hubs[m_hub].get();
            // A null hub gets neither a bar nor cards.
            if (!hub)
                continue;
            if (m_member < 0) {
                PageRow head;
                head.key = QStringLiteral("h|") + hub->groupID;
                head.isHub = true;
                head.hubID = hub->groupID;
                head.hubName = hub->groupName;
                head.deviceCount = hub->devices ? int(hub->devices->size()) : 0;
                m_rows.push_back(std::move(head));
                m_member = 0;
                return true;
            }
            // m_member counts map positions, not rows: a null device is passed over without a row,
            // and the loop tries the next one.
            while (hub->devices && m_member < hub->devices->size()) {
                const DevicePtr &device = (hub->devices->begin() + m_member++)->second;
                if (!device)
                    continue;
                PageRow row;
                // 3 is the two-character prefix plus the separator, so the key is built with one
                // allocation.
                row.key.reserve(3 + hub->groupID.size() + device->deviceID.size());
                row.key.append(QLatin1String("d|")).append(hub->groupID).append(QLatin1Char('|')).append(device->deviceID);
                row.hubID = hub->groupID;
                row.card = DeviceCard::forDevice(*device, m_regions, m_usingAnExitNode, m_admin);
                m_rows.push_back(std::move(row));
                return true;
            }
        }
        return false;
    }

    std::vector<PageRow> take() { return std::move(m_rows); }
    // The records may be the last references to thousands of replaced ones.
    void releaseRecords() { zelvo::releaseOffThread(std::make_shared<QList<GroupModelPtr>>(std::move(m_hubs))); }

private:
    QList<GroupModelPtr> m_hubs;
    QList<CountryRegionModelPtr> m_regions;
    QSet<QString> m_usingAnExitNode;
    bool m_admin;
    std::vector<PageRow> m_rows;
    qsizetype m_hub = 0;
    qsizetype m_member = -1; // -1: the hub's bar comes next
};

std::vector<PageRow> PageListModel::rowsOf(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions,
                                           const QSet<QString> &usingAnExitNode, bool admin)
{
    RowsBuilder rows(hubs, regions, usingAnExitNode, admin);
    // The empty body is intended: next() makes each row.
    while (rows.next()) {
    }
    return rows.take();
}

void PageListModel::update(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions)
{
    // Exit-node use and admin status are read once per update, on the calling thread.
    RowsBuilder rows(hubs, regions, Utils::devicesUsingAnExitNode(), Utils::isNetworkAdmin());
    // The coroutine is not awaited, so large lists change later.
    if (SlicedRows::sliced(RowsBuilder::size(hubs))) {
        updateInSlices(m_sliced.begin(), std::move(rows));
        return;
    }
    while (rows.next()) {
    }
    update(rows.take());
}

void PageListModel::update(std::vector<PageRow> rows)
{
    m_sliced.begin();
    updateRows(m_rows, std::move(rows));
}

QCoro::Task<> PageListModel::updateInSlices(quint64 update, RowsBuilder rows)
{
    // Each wait is awaited into a local: awaited inside an if, g++ 12 resumes a freed frame.
    ComparedRows<PageRow> next;
    // make and compare take the update value and this model; a false result skips the later steps,
    // and m_rows then stays as it was.
    const bool made = co_await m_sliced.make(rows, update, this);
    bool compared = false;
    if (made) {
        next.rows = rows.take();
        compared = co_await m_sliced.compare(m_rows, next, update, this);
    }
    if (compared)
        updateRows(m_rows, next);
    // Runs whether or not the rows were applied, so the builder's hubs are released either way.
    rows.releaseRecords();
    // Thousands of rows: the old values and the copies that equal them.
    zelvo::releaseOffThread(std::make_shared<std::vector<PageRow>>(std::move(next.rows)));
}

QString PageListModel::keyAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].key : QString();
}

int PageListModel::indexOfKey(const QString &key) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].key == key)
            return int(row);
    return -1;
}

QVariant PageListModel::valueAt(std::size_t index, int role) const
{
    // No bounds check here: the caller must pass an index below count().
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
