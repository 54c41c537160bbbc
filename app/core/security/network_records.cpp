/*
 * Stores the user's networks in the secure store, each entry as base64 of JSON text. The current
 * network is kept under "networkData", each known network under "userNetworkKey|" plus its id, an
 * index of all of them under "userNetworkMapKey", and certificates under "userCertKey|" plus the
 * id. Writes update AppState alongside the store: the current network, userNetworkMap and
 * userCertsMap. Functions that change userNetworkMap expect AppState::userNetworkMap to be set, as
 * loadNetworkMap does. switchToNextNetwork uses the map to either move to another network or, with
 * fewer than two, reset the app.
 */
#include "core/security/network_records.h"

#include "core/state/app_state.h"
#include "core/security/identity_hooks.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/security/stored_preferences.h"
#include "core/crypto/encoding.h"
#include "models/json_fields.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetworks, "zelvo.networks")

namespace Utils {

namespace {

const QString kNetworkData = QStringLiteral("networkData");
const QString kNetworkMap = QStringLiteral("userNetworkMapKey");

QString networkKey(const QString &id) { return QStringLiteral("userNetworkKey|") + id; }
QString certKey(const QString &id) { return QStringLiteral("userCertKey|") + id; }

// dump can throw a Json::exception. That case becomes absent so that callers report a failed
// write.
std::optional<QString> encode(const Json &json)
{
    try {
        return base64EncodeString(QString::fromStdString(json.dump()));
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

// The JSON stored under `name` as base64 of its text; absent when missing, empty or unreadable.
std::optional<Json> readStored(const QString &name)
{
    const auto stored = getFromSecureStore(name);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const auto text = base64DecodeString(*stored);
    if (!text)
        return std::nullopt;
    Json json = zelvo::json::parse(text->toStdString());
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// Writes the whole index from AppState::userNetworkMap, which must not be null.
bool saveNetworkMap()
{
    const auto text = encode(zelvo::json::writeRecordMap(*AppState::userNetworkMap));
    return text && saveToSecureStore(kNetworkMap, *text);
}

bool hasText(const std::optional<QString> &text) { return text && !text->isEmpty(); }

} // namespace

ZelvoNetworkModelPtr readUserNetworkStoredData()
{
    try {
        // A model that cannot be read from valid JSON throws. That is logged here and gives null,
        // like a missing entry.
        const auto json = readStored(kNetworkData);
        return json ? ZelvoNetworkModel::fromJson(*json) : nullptr;
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "The stored current network cannot be read:" << e.what();
        return nullptr;
    }
}

ZelvoNetworkModelPtr getUserNetworkStoredData()
{
    ZelvoNetworkModelPtr network = readUserNetworkStoredData();
    if (network)
        AppState::setUserCurrentNetwork(network);
    return network;
}

bool saveCurrentNetwork(const ZelvoNetworkModelPtr &network)
{
    if (!network)
        return false;
    const auto text = encode(network->toJson());
    if (!text)
        return false;
    // AppState takes the network even when the write fails. The result reports only the write.
    const bool stored = saveToSecureStore(kNetworkData, *text);
    AppState::setUserCurrentNetwork(network);
    return stored;
}

bool saveCurrentNetworkWithNetworkSetupResponse(const NetworkSetupResponsePtr &response)
{
    if (!response)
        return false;
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = response->networkID;
    network->deviceID = response->deviceID;
    network->friendlyName = response->networkName;
    network->networkSetupResponse = response;
    return saveCurrentNetwork(network);
}

bool saveNetworkForNetworkID(const QString &networkID, const ZelvoNetworkModelPtr &network)
{
    try {
        if (!network)
            return false;
        const auto text = encode(network->toJson());
        if (!text || !saveToSecureStore(networkKey(networkID), *text))
            return false;
        // Reading back what was written makes the map hold the model as parsed from storage. An
        // empty object counts as a failed store.
        const auto json = readStored(networkKey(networkID));
        if (!json || (json->is_object() && json->empty()))
            return false;
        AppState::userNetworkMap->insert(networkID, ZelvoNetworkModel::fromJson(*json));
        // The result is that of the index write, after the entry and the in-memory map are already
        // updated.
        return saveNetworkMap();
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "Storing the network failed:" << e.what();
        return false;
    }
}

bool loadNetworkMap()
{
    try {
        const auto json = readStored(kNetworkMap);
        if (!json || !json->is_object())
            return false;
        auto map = std::make_shared<ZelvoNetworkMap>();
        // Each member name is a network id. A model that fails to read throws, so the whole map is
        // dropped and AppState keeps its previous map.
        for (auto it = json->begin(); it != json->end(); ++it)
            map->insert(QString::fromStdString(it.key()), ZelvoNetworkModel::fromJson(it.value()));
        AppState::userNetworkMap = map;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "The stored network map cannot be read:" << e.what();
        return false;
    }
}

// Reads storage, not AppState. The index's ids come first, then the current network's id when it
// is not already listed. For an index {a, b}, a current b gives [a, b] and a current c gives [a,
// b, c].
QStringList storedNetworkIDs()
{
    QStringList ids;
    if (const auto map = readStored(kNetworkMap); map && map->is_object())
        for (auto it = map->begin(); it != map->end(); ++it)
            ids.append(QString::fromStdString(it.key()));
    if (const auto current = readStored(kNetworkData); current && current->is_object()) {
        const auto id = current->find("networkID");
        if (id != current->end() && id->is_string() && !id->get<std::string>().empty()
            && !ids.contains(QString::fromStdString(id->get<std::string>())))
            ids.append(QString::fromStdString(id->get<std::string>()));
    }
    return ids;
}

bool removeNetworkForNetworkID(const QString &networkID)
{
    // When the delete fails, the in-memory map and the index are left unchanged.
    if (!deleteFromSecureStore(networkKey(networkID)))
        return false;
    AppState::userNetworkMap->erase(networkID);
    return saveNetworkMap();
}

bool saveCertForNetworkID(const SignedZelvoObject &cert, const QString &networkID)
{
    try {
        const auto text = encode(cert.toJson());
        if (!text || !saveToSecureStore(certKey(networkID), *text))
            return false;
        const auto json = readStored(certKey(networkID));
        if (!json)
            return false;
        // As with networks, the map holds the certificate as read back from storage.
        AppState::userCertsMap->insert(networkID, SignedZelvoObject::fromJson(*json));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "Storing the certificate failed:" << e.what();
        return false;
    }
}

QString getDeviceIDFromCert(const SignedZelvoObject &cert)
{
    try {
        const auto certificate = getZelvoCertificateFromCert(cert);
        return certificate && certificate->deviceID ? *certificate->deviceID : QString();
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "The certificate cannot be read:" << e.what();
        return {};
    }
}

QCoro::Task<> switchToNextNetwork()
{
    const ZelvoNetworkModelPtr current = AppState::userCurrentNetwork;
    // With fewer than two networks there is nothing to switch to. The tunnel is stopped, and app
    // state, preferences and storage are reset to first-time onboarding.
    if (AppState::userNetworkMap->size() < 2) {
        auto &hooks = zelvo::tunnelHooks();
        if (hooks.stopTunnel) {
            // Kept out of the co_await expression: g++ 12 mishandles temporaries there.
            std::optional<QString> networkID;
            if (current)
                networkID = current->networkID;
            try {
                // A failure to stop is logged and the reset still goes ahead.
                co_await hooks.stopTunnel(networkID);
            } catch (const std::exception &e) {
                qCWarning(lcNetworks) << "Stopping the tunnel failed:" << e.what();
            }
        }
        AppState::resetAllFields();
        saveToUserDefaults(QStringLiteral("isEncryptedApp3"), false);
        saveOnboardingState(OnboardingState::firstTime);
        cleanAllStorageIncludingEmails();
        co_return;
    }
    if (!current || !hasText(current->networkID))
        co_return;
    // The removal's result is not checked. The first remaining entry of the map becomes the
    // current network. For example, a map {a, b} with a current removes a and saves b.
    removeNetworkForNetworkID(*current->networkID);
    if (!AppState::userNetworkMap->isEmpty())
        saveCurrentNetwork(AppState::userNetworkMap->begin()->second);
}

QCoro::Task<bool> removeDeviceFromCurrentNetwork()
{
    const ZelvoNetworkModelPtr current = AppState::userCurrentNetwork;
    // Removal needs the device id from the network's setup response. Without it, or without an
    // installed hook, the result is false and no request is made.
    if (!current || !current->networkSetupResponse || current->networkSetupResponse->deviceID.isEmpty())
        co_return false;
    auto &hooks = zelvo::backendHooks();
    if (!hooks.removeDeviceSelf)
        co_return false;
    try {
        co_return co_await hooks.removeDeviceSelf(current);
    } catch (const std::exception &e) {
        qCWarning(lcNetworks) << "Removing this device from the network failed:" << e.what();
        co_return false;
    }
}

} // namespace Utils
