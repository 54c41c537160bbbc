/*
 * Exposes the current network to QML as a singleton held by ObservedState. Values::read takes a
 * snapshot of AppState's role and current network. refresh swaps in a new snapshot and emits one
 * change signal for each group of values that differ. Nothing here watches AppState, so refresh
 * must be called after the state changes.
 */
#include "observable/current_network.h"

#include "core/state/app_state.h"
#include "core/state/user_role.h"
#include "observable/observed_state.h"

#include <tuple>

CurrentNetwork &CurrentNetwork::instance()
{
    return *ObservedState::instance().currentNetwork();
}

CurrentNetwork *CurrentNetwork::create(QQmlEngine *, QJSEngine *)
{
    // QML receives the same object as instance(), so C++ and QML see one set of values.
    return keptByCpp(instance());
}

CurrentNetwork::Values CurrentNetwork::Values::read()
{
    Values v;
    v.role = AppState::userRole.name();
    v.roleText = Utils::roleDisplayText(AppState::userRole);
    v.isNetworkAdmin = Utils::isNetworkAdmin();
    const ZelvoNetworkModelPtr &network = AppState::userCurrentNetwork;
    // Without a current network, the snapshot keeps only the role fields; hasNetwork stays false
    // and every network text stays empty.
    if (!network)
        return v;
    v.hasNetwork = true;
    v.networkId = network->networkID.value_or(QString());
    v.deviceId = network->deviceID.value_or(QString());
    v.friendlyName = network->friendlyName.value_or(QString());
    // Falls back to the network id only when no friendly name is set. With friendlyName absent and
    // networkID "n1", name is "n1"; a friendly name of "" is still used as it is.
    v.name = network->friendlyName ? *network->friendlyName : v.networkId;
    v.exitNodeDeviceId = network->deviceIDExitNode.value_or(QString());
    if (const NetworkSetupResponsePtr &setup = network->networkSetupResponse) {
        v.networkName = setup->networkName.value_or(QString());
        v.deviceAddress = setup->ipDevice.value_or(QString());
        v.gatewayAddress = setup->ipNetwork.value_or(QString());
        v.networkMask = setup->networkMask.value_or(QString());
        v.dnsName = setup->dnsName.value_or(QString());
        v.ownerId = setup->ownerID.value_or(QString());
        v.hasTunnelConfig = setup->wgConfig != nullptr;
    }
    return v;
}

void CurrentNetwork::refresh()
{
    // std::exchange keeps the previous snapshot so each group can compare old against new; the
    // first call compares against default Values.
    const Values old = std::exchange(m_values, Values::read());
    const Values &v = m_values;
    // Each comparison covers a whole group, so one signal fires however many of its values
    // changed, and none fires when the group is unchanged.
    if (std::tie(old.hasNetwork, old.networkId, old.deviceId) != std::tie(v.hasNetwork, v.networkId, v.deviceId))
        emit networkChanged();
    if (std::tie(old.name, old.friendlyName) != std::tie(v.name, v.friendlyName))
        emit nameChanged();
    if (std::tie(old.role, old.roleText, old.isNetworkAdmin) != std::tie(v.role, v.roleText, v.isNetworkAdmin))
        emit roleChanged();
    if (std::tie(old.networkName, old.deviceAddress, old.gatewayAddress, old.networkMask, old.dnsName, old.ownerId,
                 old.hasTunnelConfig)
        != std::tie(v.networkName, v.deviceAddress, v.gatewayAddress, v.networkMask, v.dnsName, v.ownerId,
                    v.hasTunnelConfig))
        emit setupChanged();
    if (old.exitNodeDeviceId != v.exitNodeDeviceId)
        emit exitNodeChanged();
}
