/*
 * Refreshes the whole device list and every hub's device list from one snapshot of the app state.
 * refresh takes the snapshot and, when SlicedRows::sliced says the total is large, hands it to a
 * coroutine that builds rows, compares them with the models' rows and only then applies them;
 * otherwise it builds and applies at once. RowsBuilder yields one device per step, the whole list
 * first and then each hub, reusing rows already built for the same records. apply updates both
 * models, emits the flag signals only when they change, and emits refreshed.
 */
#include "observable/network_devices.h"

#include "core/base/off_thread.h"
#include "core/state/app_state.h"
#include "core/exit_nodes/exit_nodes.h"
#include "observable/observed_state.h"

#include <algorithm>

// Both models are children of this object and live as long as it.
NetworkDevices::NetworkDevices(QObject *parent)
    : QObject(parent), m_devices(new DeviceListModel(this)), m_hubs(new HubListModel(this))
{
}

NetworkDevices &NetworkDevices::instance()
{
    return *ObservedState::instance().networkDevices();
}

NetworkDevices *NetworkDevices::create(QQmlEngine *, QJSEngine *)
{
    return keptByCpp(instance());
}

// Works out the rows one device at a time. A hub's record of a device is most often the one
// the whole list holds, whose row is then taken again.
class NetworkDevices::RowsBuilder {
public:
    // One vector per hub up front, so hub i's rows land at index i even for null or empty hubs.
    explicit RowsBuilder(const Snapshot &snapshot) : m_snapshot(snapshot), m_hubRows(std::size_t(snapshot.hubs.size()))
    {
        m_all.reserve(std::size_t(snapshot.devices.size()));
        m_rowOf.reserve(snapshot.devices.size());
    }

    static std::size_t size(const Snapshot &snapshot)
    {
        // Counts the same steps next() takes, null entries included: 150 list devices and two hubs
        // of 40 give 230.
        std::size_t n = std::size_t(snapshot.devices.size());
        for (const GroupModelPtr &hub : snapshot.hubs)
            n += hub && hub->devices ? std::size_t(hub->devices->size()) : 0;
        return n;
    }

    // One more device; false once every row is made.
    bool next()
    {
        const QList<DevicePtr> &devices = m_snapshot.devices;
        if (m_device < devices.size()) {
            // A null entry still takes a step and returns true, but makes no row.
            if (const DevicePtr &device = devices[m_device++]) {
                // The record's address is the key, so a hub entry reuses a row only when it holds
                // the very same record, not merely the same id.
                m_rowOf.insert(device.get(), m_all.size());
                m_all.push_back(m_snapshot.context.rowOf(*device));
            }
            return true;
        }
        while (m_hub < m_snapshot.hubs.size()) {
            const GroupModelPtr &hub = m_snapshot.hubs[m_hub];
            if (hub && hub->devices && m_member < hub->devices->size()) {
                // m_member counts the entries taken so far in the current hub, in the map's
                // iteration order.
                const DevicePtr &device = (hub->devices->begin() + m_member++)->second;
                if (device) {
                    const auto known = m_rowOf.constFind(device.get());
                    m_hubRows[std::size_t(m_hub)].push_back(known != m_rowOf.cend() ? m_all[*known]
                                                                                    : m_snapshot.context.rowOf(*device));
                }
                return true;
            }
            // The hub is done, null or without devices: move on and start its member count again.
            ++m_hub;
            m_member = 0;
        }
        return false;
    }

    std::vector<DeviceRow> takeAll() { return std::move(m_all); }
    std::vector<std::vector<DeviceRow>> takeHubs() { return std::move(m_hubRows); }

private:
    // A reference: the snapshot must outlive the builder, which holds in refresh and in the
    // coroutine frame where both are locals.
    const Snapshot &m_snapshot;
    std::vector<DeviceRow> m_all;
    std::vector<std::vector<DeviceRow>> m_hubRows;
    QHash<const Device *, std::size_t> m_rowOf;
    qsizetype m_device = 0;
    qsizetype m_hub = 0;
    qsizetype m_member = 0;
};

void NetworkDevices::refresh()
{
    // known is true whenever a userDevices record exists, even one with no devices.
    Snapshot snapshot{DeviceRowContext::current(),
                      AppState::userDevices ? AppState::userDevices->devices : QList<DevicePtr>(),
                      AppState::allGroups ? *AppState::allGroups : GroupList(), AppState::userDevices != nullptr};
    // The number of this refresh, passed to every sliced step.
    const quint64 update = m_sliced.begin();
    if (SlicedRows::sliced(RowsBuilder::size(snapshot))) {
        refreshInSlices(update, std::move(snapshot));
        return;
    }
    RowsBuilder rows(snapshot);
    // next() does all the work; the loop only runs it to the end.
    while (rows.next()) {
    }
    ComparedRows<DeviceRow> all{rows.takeAll()};
    std::vector<ComparedRows<DeviceRow>> hubs;
    for (std::vector<DeviceRow> &hub : rows.takeHubs())
        hubs.push_back({std::move(hub)});
    apply(snapshot, all, hubs);
}

QCoro::Task<> NetworkDevices::refreshInSlices(quint64 update, Snapshot snapshot)
{
    RowsBuilder rows(snapshot);
    ComparedRows<DeviceRow> all;
    std::vector<ComparedRows<DeviceRow>> hubs;
    // Each wait is awaited into a local: awaited inside an if, g++ 12 resumes a freed frame.
    const bool made = co_await m_sliced.make(rows, update, this);
    bool compared = false;
    // A false result stops before apply, so the models keep their previous rows.
    if (made)
        compared = co_await compare(update, snapshot, rows, all, hubs);
    if (compared)
        apply(snapshot, all, hubs);
    // This may hold the last references to thousands of replaced records, and the rows the
    // models did not take.
    zelvo::releaseOffThread(std::make_shared<GroupList>(std::move(snapshot.hubs)),
                            std::make_shared<QList<DevicePtr>>(std::move(snapshot.devices)),
                            std::make_shared<ComparedRows<DeviceRow>>(std::move(all)),
                            std::make_shared<std::vector<ComparedRows<DeviceRow>>>(std::move(hubs)));
}

QCoro::Task<bool> NetworkDevices::compare(quint64 update, const Snapshot &snapshot, RowsBuilder &rows,
                                          ComparedRows<DeviceRow> &all, std::vector<ComparedRows<DeviceRow>> &hubs)
{
    // The whole list's rows are compared before any hub's; the hub rows are taken only once that
    // has succeeded.
    all.rows = rows.takeAll();
    const bool allCompared = co_await m_sliced.compare(m_devices->rows(), all, update, this);
    if (!allCompared)
        co_return false;
    std::vector<std::vector<DeviceRow>> made = rows.takeHubs();
    hubs.resize(made.size());
    // A hub with no list yet is compared against this empty vector.
    const std::vector<DeviceRow> none;
    for (std::size_t i = 0; i < made.size(); ++i) {
        hubs[i].rows = std::move(made[i]);
        // hubs[i] matches snapshot.hubs[i] because the builder made one vector per hub in the
        // snapshot's order.
        const GroupModelPtr &hub = snapshot.hubs[qsizetype(i)];
        const DeviceListModel *list = hub ? m_hubs->devicesOf(hub->groupID) : nullptr;
        const bool hubCompared = co_await m_sliced.compare(list ? list->rows() : none, hubs[i], update, this);
        if (!hubCompared)
            co_return false;
    }
    co_return true;
}

void NetworkDevices::apply(const Snapshot &snapshot, ComparedRows<DeviceRow> &all,
                           std::vector<ComparedRows<DeviceRow>> &hubs)
{
    m_devices->update(all);
    m_hubs->update(snapshot.hubs, hubs);

    if (snapshot.known != m_known) {
        m_known = snapshot.known;
        emit knownChanged();
    }
    const auto &rows = m_devices->rows();
    // Worked out from the model's rows after their update, so it agrees with what views show.
    const bool broadcast = std::any_of(rows.cbegin(), rows.cend(), [](const DeviceRow &row) { return row.broadcastsAsExitNode; });
    const bool uses = Utils::isDeviceUsingExitNode();
    if (broadcast != m_exitNodeBroadcast || uses != m_thisDeviceUsesExitNode) {
        m_exitNodeBroadcast = broadcast;
        m_thisDeviceUsesExitNode = uses;
        emit exitNodesChanged();
    }
    // Emitted on every apply, even when nothing changed; ObservedState refreshes the private
    // servers on it.
    emit refreshed();
}
