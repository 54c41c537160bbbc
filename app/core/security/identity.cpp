/*
 * Keeps this device's identity in the secure store, with AppState as the cache in front of it: the
 * device id, the key pair stored as base64 of its JSON, and the handshake flag.
 * Device::loadThisDeviceAsync builds the device record from the id, the key pair and the host
 * description. It needs a key pair to exist already, which generateAndSaveUserKeys ensures. A
 * device id whose write failed is held in a process-wide slot, so the same id is used again and
 * retried until a write succeeds.
 */
#include "core/security/identity.h"

#include "core/state/app_state.h"
#include "core/security/secure_store.h"
#include "core/security/crypto_device.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"

#include <QLoggingCategory>
#include <QSysInfo>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcIdentity, "zelvo.identity")

QCoro::Task<DeviceInfoPtr> DeviceInfo::loadInfoAsync()
{
    auto info = std::make_shared<DeviceInfo>();
    QString computer = QSysInfo::machineHostName();
    if (computer.isEmpty())
        computer = QStringLiteral("Unknown");
    // The name is fixed, and the model adds the host name, or "Unknown" when the host name is
    // empty.
    info->name = QStringLiteral("Windows");
    info->model = QStringLiteral("windows - ") + computer;
    co_return info;
}

namespace {

const QString kDeviceKey = QStringLiteral("deviceKey");
const QString kCurveKeys = QStringLiteral("userCurveKeys");
const QString kHandShakeMade = QStringLiteral("handShakeMadeKey");
constexpr int kDeviceIdLength = 32;

// A device id that was made but could not be stored yet.
std::optional<QString> &unsavedDeviceId()
{
    // A function-local static, so it lasts for the whole process and is created on first use.
    static std::optional<QString> id;
    return id;
}

} // namespace

QCoro::Task<DevicePtr> Device::loadThisDeviceAsync()
{
    // A copy: QCoro moves from an lvalue given to co_return.
    if (DevicePtr cached = AppState::thisDevice)
        co_return cached;
    const auto keys = Utils::getUserCurveKeys();
    if (!keys)
        throw std::runtime_error("Curve keys not found");
    auto device = std::make_shared<Device>();
    device->deviceID = Utils::getDeviceID();
    device->deviceInfo = co_await DeviceInfo::loadInfoAsync();
    device->edPubKey = keys->edPubKey;
    device->wgPubKey = keys->wgPubKey;
    // Later calls return this cached device. The same cache also makes getDeviceID return this id.
    AppState::thisDevice = device;
    co_return device;
}

namespace Utils {

QString getDeviceID()
{
    if (AppState::thisDevice)
        return AppState::thisDevice->deviceID;
    // A stored id wins, and any pending unsaved id is dropped because the store already has one.
    if (auto stored = getFromSecureStore(kDeviceKey)) {
        unsavedDeviceId().reset();
        if (AppState::userCurrentNetwork)
            AppState::userCurrentNetwork->deviceID = *stored;
        return *stored;
    }
    auto &unsaved = unsavedDeviceId();
    // Reusing the pending id keeps the id stable across calls in one run while its write keeps
    // failing.
    const QString id = unsaved ? *unsaved : generateRandomCode(kDeviceIdLength);
    if (id.isEmpty())
        return id;
    if (saveToSecureStore(kDeviceKey, id)) {
        unsaved.reset();
    } else {
        qCWarning(lcIdentity) << "The device id could not be stored; it is kept for this run";
        unsaved = id;
    }
    return id;
}

CurveKeyModelPtr getUserCurveKeys()
{
    if (AppState::curveKeysCache)
        return AppState::curveKeysCache;
    const auto stored = getFromSecureStore(kCurveKeys);
    if (!stored)
        return nullptr;
    const auto text = base64DecodeString(*stored);
    if (!text)
        throw std::runtime_error("The stored curve keys are not base64");
    // A parse failure is reported by a discarded value, not an exception, which this check turns
    // into a runtime_error.
    const Json json = zelvo::json::parse(text->toStdString());
    if (json.is_discarded())
        throw std::runtime_error("The stored curve keys are not JSON");
    auto keys = CurveKeyModel::fromJson(json);
    AppState::curveKeysCache = keys;
    return keys;
}

CurveKeyModelPtr generateAndSaveCurveKeys()
{
    auto keys = generateUserCurveKeys();
    if (!keys)
        return nullptr;
    // When the write fails, the keys are still returned but not cached. A later getUserCurveKeys
    // then finds none.
    if (saveToSecureStore(kCurveKeys, base64EncodeString(QString::fromStdString(keys->toJson().dump()))))
        AppState::curveKeysCache = keys;
    else
        qCWarning(lcIdentity) << "The new key pair could not be stored";
    return keys;
}

void generateAndSaveUserKeys()
{
    CurveKeyModelPtr keys;
    try {
        keys = getUserCurveKeys();
    } catch (const std::exception &e) {
        qCWarning(lcIdentity) << "The stored key pair is damaged and is replaced:" << e.what();
    }
    // Both the missing and the damaged cases leave `keys` null, so both lead to a new key pair.
    if (!keys)
        generateAndSaveCurveKeys();
    getDeviceAESPassword();
}

// A missing entry compares unequal, so the flag reads false until saveHandShakeMade has succeeded.
bool getHandShakeMade() { return getFromSecureStore(kHandShakeMade) == QStringLiteral("true"); }

bool saveHandShakeMade() { return saveToSecureStore(kHandShakeMade, QStringLiteral("true")); }

bool clearHandShakeMade() { return deleteFromSecureStore(kHandShakeMade); }

} // namespace Utils
