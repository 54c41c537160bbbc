#pragma once
// The joined networks: one record per network, the map of all of them, the current network and
// each network's certificate, kept in the secure store and loaded into AppState; switching the
// current network and leaving it.

#include "models/network_setup_response.h"
#include "models/signed_zelvo_object.h"
#include "models/zelvo_network_model.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace Utils {

// The stored current network, made current (which sets the role); null when there is none or
// it cannot be read.
ZelvoNetworkModelPtr getUserNetworkStoredData();
// The same record, read only: the current network in memory (with edits not yet stored) stays.
ZelvoNetworkModelPtr readUserNetworkStoredData();
// Stores the network as current and makes it current; the record becomes current even when the
// write fails, and the write's result is returned.
bool saveCurrentNetwork(const ZelvoNetworkModelPtr &network);
// The current network built from a setup response (its name as friendly name, no exit node).
bool saveCurrentNetworkWithNetworkSetupResponse(const NetworkSetupResponsePtr &response);
// Stores one network's record and puts the copy read back into AppState::userNetworkMap, then
// stores the whole map. True when both were stored.
bool saveNetworkForNetworkID(const QString &networkID, const ZelvoNetworkModelPtr &network);
// Replaces AppState::userNetworkMap by the stored map; false (map left as it is) when none is
// stored or it cannot be read.
bool loadNetworkMap();
// The ids of every network the stored map and the stored current network name, read without
// changing the process's state.
QStringList storedNetworkIDs();
// Deletes the network's record, removes it from the map and stores the map.
bool removeNetworkForNetworkID(const QString &networkID);
// Stores the network's certificate and puts the copy read back into AppState::userCertsMap.
bool saveCertForNetworkID(const SignedZelvoObject &cert, const QString &networkID);
// The "deviceID" in the certificate's data; "" when it has none or the data cannot be read.
QString getDeviceIDFromCert(const SignedZelvoObject &cert);

// Leaves the current network (after the backend was asked to remove this device): with fewer
// than two networks the device starts over (tunnel stopped, state reset, the secure store and
// its backup wiped, the next start wipes again); otherwise the first remaining network becomes
// current.
QCoro::Task<> switchToNextNetwork();
// Asks the backend to remove this device from the current network; false without a current
// network, its setup response or its device id.
QCoro::Task<bool> removeDeviceFromCurrentNetwork();

} // namespace Utils
