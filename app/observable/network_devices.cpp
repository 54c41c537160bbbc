#include "observable/network_devices.h"

#include "core/state/app_state.h"
#include "core/exit_nodes/exit_nodes.h"
#include "observable/observed_state.h"

#include <algorithm>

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

void NetworkDevices::refresh()
{
    const DeviceRowContext context = DeviceRowContext::current();
    m_devices->update(AppState::userDevices ? AppState::userDevices->devices : QList<DevicePtr>(), context);
    m_hubs->update(AppState::allGroups ? *AppState::allGroups : GroupList(), context);

    const bool known = AppState::userDevices != nullptr;
    if (known != m_known) {
        m_known = known;
        emit knownChanged();
    }
    const auto &rows = m_devices->rows();
    const bool broadcast = std::any_of(rows.cbegin(), rows.cend(), [](const DeviceRow &row) { return row.broadcastsAsExitNode; });
    const bool uses = Utils::isDeviceUsingExitNode();
    if (broadcast != m_exitNodeBroadcast || uses != m_thisDeviceUsesExitNode) {
        m_exitNodeBroadcast = broadcast;
        m_thisDeviceUsesExitNode = uses;
        emit exitNodesChanged();
    }
}
