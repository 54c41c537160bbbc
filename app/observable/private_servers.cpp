/*
 * Mirrors the app state for the QML singleton. Each refresh brings the region list to AppState's
 * regions, picks the server device and reads the network times. It emits a signal only when a
 * value the views read differs.
 */
#include "observable/private_servers.h"

#include "core/state/app_state.h"
#include "observable/observed_state.h"

#include <algorithm>
#include <tuple>

PrivateServers::PrivateServers(QObject *parent) : QObject(parent), m_regions(new RegionListModel(this)) {}

PrivateServers &PrivateServers::instance()
{
    return *ObservedState::instance().privateServers();
}

PrivateServers *PrivateServers::create(QQmlEngine *, QJSEngine *)
{
    return keptByCpp(instance());
}

void PrivateServers::refresh(const std::vector<DeviceRow> &devices)
{
    m_regions->update(AppState::allVMRegions ? *AppState::allVMRegions : RegionList());

    const auto server = std::find_if(devices.cbegin(), devices.cend(), [](const DeviceRow &row) { return row.isServer; });
    // With no device marked as a server, the empty row's empty key makes hasServer false.
    const DeviceRow next = server != devices.cend() ? *server : DeviceRow();
    // Only the three fields the properties show are compared, so other changes to the device emit
    // nothing.
    if (std::tie(next.key, next.vmRegion, next.exitIp) != std::tie(m_server.key, m_server.vmRegion, m_server.exitIp)) {
        m_server = next;
        emit serverChanged();
    }

    const NetworkDataModelPtr &data = AppState::currentNetworkData;
    const qint64 startedAt = data ? data->vpnStartedAt.value_or(0) : 0;
    const qint64 expiration = data ? data->planExpiration.value_or(0) : 0;
    if (startedAt != m_startedAt || expiration != m_planExpiration) {
        m_startedAt = startedAt;
        m_planExpiration = expiration;
        emit networkDataChanged();
    }
}
