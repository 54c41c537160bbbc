#pragma once
// What the core knows about the user, the current network and its devices, for the life of
// the process. Everything runs on the one event loop; there are no locks.
//
// Collections that the reset empties or replaces are held by shared pointer, so a holder of
// the old collection sees what the reset does to it (emptied, or left as it was).

#include "core/state/user_id.h"
#include "models/country_region_model.h"
#include "models/curve_key_model.h"
#include "models/device.h"
#include "models/enums.h"
#include "models/group_model.h"
#include "models/network_data_model.h"
#include "models/notification_model.h"
#include "models/ordered_map.h"
#include "models/signed_zelvo_object.h"
#include "models/zelvo_certificate.h"
#include "models/zelvo_network_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

using ZelvoNetworkMap = OrderedMap<ZelvoNetworkModelPtr>;
using CertsMap = OrderedMap<SignedZelvoObjectPtr>;
using DeviceNamesMap = OrderedMap<QString>;
using GroupList = QList<GroupModelPtr>;
using RegionList = QList<CountryRegionModelPtr>;

class AppState {
public:
    AppState() = delete;

    // The current network. Assigning it directly leaves the role alone; setUserCurrentNetwork
    // also takes the role from the network's certificate.
    static ZelvoNetworkModelPtr userCurrentNetwork;
    static void setUserCurrentNetwork(ZelvoNetworkModelPtr network);
    // The current network's "networkID", and this device's "deviceID" in it. Nothing without a
    // current network or when the id is absent or empty: an empty id names no network or device.
    static std::optional<QString> currentNetworkID();
    static std::optional<QString> currentDeviceID();

    static ZelvomeshRole userRole;
    static UserID userID;
    // Network id -> joined network, in stored order.
    static std::shared_ptr<ZelvoNetworkMap> userNetworkMap;
    // Network id -> this device's certificate in it.
    static std::shared_ptr<CertsMap> userCertsMap;
    static DeviceListPtr userDevices;
    static std::shared_ptr<GroupList> allGroups;
    static NetworkDataModelPtr currentNetworkData;
    static DevicePtr thisDevice;
    static CurveKeyModelPtr curveKeysCache;
    static std::optional<QString> deviceAESPasswordCache;
    static std::optional<QString> userFullNameCache;
    // Device id -> the nickname the user gave it on this device.
    static std::shared_ptr<DeviceNamesMap> userSavedDeviceNamesMap;
    static std::shared_ptr<RegionList> allVMRegions;
    // Carry a running private-server start across rebuilds of its screen.
    static double vpnStartElapsedSeconds;
    static qint64 vpnStartMessageIndex;

    // Kept by the reset.
    static TabsEnum currentTab;
    static QList<NotificationModelPtr> userNotifications;
    // The enrolment keys of the network allCertsNetworkID; emptied when another network becomes
    // current, so one network's keys are never shown for another.
    static QList<ZelvoCertificatePtr> allCerts;
    static std::optional<QString> allCertsNetworkID;
    // allCerts when they belong to the current network, else nothing.
    static QList<ZelvoCertificatePtr> currentNetworkCerts();
    static QSet<QString> dismissedWarningIds;
    static qint64 lastFailedProxyIndex;

    // How many of userNotifications are unread.
    static qint64 userNotificationsBadgeCount();

    // Back to the start state, but for the kept fields. Touches no store.
    static void resetAllFields();
};
