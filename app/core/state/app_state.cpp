/*
 * Defines AppState's process-wide fields with their start values, and the methods that keep them
 * consistent. setUserCurrentNetwork is the path by which the current network changes: when the
 * network or its id differs, it advances NetworkGeneration and drops the old network's listings,
 * and it takes userRole from the network's certificate. currentNetworkID and currentDeviceID treat
 * an empty id as none, and currentNetworkCerts gives out allCerts only for the network they belong
 * to. resetAllFields empties the network, certificate and group collections in place before
 * replacing them, while the nicknames and regions are only replaced.
 */
#include "core/state/app_state.h"
#include "core/state/private_server_start.h"

#include "core/state/network_generation.h"

#include <algorithm>

ZelvoNetworkModelPtr AppState::userCurrentNetwork;
ZelvomeshRole AppState::userRole = ZelvomeshRole::owner;
UserID AppState::userID;
std::shared_ptr<ZelvoNetworkMap> AppState::userNetworkMap = std::make_shared<ZelvoNetworkMap>();
std::shared_ptr<CertsMap> AppState::userCertsMap = std::make_shared<CertsMap>();
DeviceListPtr AppState::userDevices;
std::shared_ptr<GroupList> AppState::allGroups = std::make_shared<GroupList>();
NetworkDataModelPtr AppState::currentNetworkData;
DevicePtr AppState::thisDevice;
CurveKeyModelPtr AppState::curveKeysCache;
std::optional<QString> AppState::deviceAESPasswordCache;
std::optional<QString> AppState::userFullNameCache;
std::shared_ptr<DeviceNamesMap> AppState::userSavedDeviceNamesMap =
    std::make_shared<DeviceNamesMap>();
std::shared_ptr<RegionList> AppState::allVMRegions = std::make_shared<RegionList>();
double AppState::vpnStartElapsedSeconds = 0.01;
qint64 AppState::vpnStartMessageIndex = 0;
TabsEnum AppState::currentTab = TabsEnum::unknown;
QList<NotificationModelPtr> AppState::userNotifications;
QList<ZelvoCertificatePtr> AppState::allCerts;
std::optional<QString> AppState::allCertsNetworkID;
QSet<QString> AppState::dismissedWarningIds;
qint64 AppState::lastFailedProxyIndex = -1;

void AppState::setUserCurrentNetwork(ZelvoNetworkModelPtr network)
{
    // Read before the assignment so the ids before and after can be compared.
    const std::optional<QString> previousID = currentNetworkID();
    const bool hadNetwork = userCurrentNetwork != nullptr;
    userCurrentNetwork = std::move(network);
    // The same network read again (or renamed) is no change of the current network.
    if (hadNetwork != (userCurrentNetwork != nullptr) || previousID != currentNetworkID()) {
        // Every NetworkGeneration taken before this stops being current, so pending results for
        // the network left are dropped.
        zelvo::NetworkGeneration::advance();
        // The listing of the network left is none of the new one's: shown, it would be wrong.
        allGroups = std::make_shared<GroupList>();
        userDevices.reset();
        currentNetworkData.reset();
    }
    // This runs even when the network did not change. For example, with certs for network A and B
    // now current, the ids differ and the certs are emptied. When both ids are nothing, the list
    // is kept.
    if (allCertsNetworkID != currentNetworkID()) {
        allCerts.clear();
        allCertsNetworkID.reset();
    }
    // Device is the fallback when there is no network, no setup response or no certificate.
    userRole = ZelvomeshRole::device;
    if (!userCurrentNetwork || !userCurrentNetwork->networkSetupResponse)
        return;
    // The signature is checked elsewhere; the role only decides what the screens offer.
    if (auto certificate = userCurrentNetwork->networkSetupResponse->zelvoCertificate())
        userRole = certificate->role;
}

namespace {

std::optional<QString> nonEmpty(const std::optional<QString> &id)
{
    // An empty string becomes nullopt, so callers only need to test has_value.
    return id && !id->isEmpty() ? id : std::nullopt;
}

} // namespace

std::optional<QString> AppState::currentNetworkID()
{
    return userCurrentNetwork ? nonEmpty(userCurrentNetwork->networkID) : std::nullopt;
}

std::optional<QString> AppState::currentDeviceID()
{
    return userCurrentNetwork ? nonEmpty(userCurrentNetwork->deviceID) : std::nullopt;
}

QList<ZelvoCertificatePtr> AppState::currentNetworkCerts()
{
    const auto networkID = currentNetworkID();
    // networkID is tested first so that two missing ids never match, and certs are never returned
    // without a current network.
    return networkID && networkID == allCertsNetworkID ? allCerts : QList<ZelvoCertificatePtr>();
}

qint64 AppState::userNotificationsBadgeCount()
{
    return std::count_if(userNotifications.cbegin(), userNotifications.cend(),
                         [](const NotificationModelPtr &n) {
                             // Null entries are skipped, not counted.
                             return n && n->status == NotificationStatus::unread;
                         });
}

void AppState::resetAllFields()
{
    thisDevice.reset();
    deviceAESPasswordCache.reset();
    curveKeysCache.reset();
    userDevices.reset();
    userCurrentNetwork.reset();
    // Advanced after the network is cleared, so every generation taken before the reset fails
    // isCurrent.
    zelvo::NetworkGeneration::advance();
    // Cleared in place, then replaced: a holder of the old map sees it empty, and new readers get
    // a fresh one.
    userNetworkMap->clear();
    userNetworkMap = std::make_shared<ZelvoNetworkMap>();
    userCertsMap->clear();
    userCertsMap = std::make_shared<CertsMap>();
    allGroups->clear();
    allGroups = std::make_shared<GroupList>();
    userFullNameCache.reset();
    userRole = ZelvomeshRole::owner;
    userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    allVMRegions = std::make_shared<RegionList>();
    currentNetworkData.reset();
    vpnStartElapsedSeconds = 0.01;
    vpnStartMessageIndex = 0;
    // Cleared together with vpnStart* above, so the whole private-server start is forgotten at
    // once.
    PrivateServerStart::reset();
    // Drops both a set id and a derivation still pending.
    userID.reset();
}
