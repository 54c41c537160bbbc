/*
 * Seals this installation's identity into a password-protected profile text, and opens and imports
 * such a text. Generation reads the account, key pair, device AES password, device id, current
 * network and network map from the secure store. It seals the inner map under a fresh inner
 * password from generateAESEncryptedFromMapOnTheFly, then seals that password under the transfer
 * key. Opening peels the two layers and decodes the values into an OpenedProfile without judging
 * them. checkImportable then validates every value, and importUserProfile writes them through
 * writeAllOrNone under a network-change lock before rebuilding the process-wide state.
 */
#include "core/profile/profile_transfer.h"

#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/secure_store.h"
#include "core/security/crypto_device.h"
#include "core/security/identity_hooks.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "core/events/file_logger.h"
#include "core/base/scheduler.h"
#include "models/json_fields.h"
#include "models/zelvo_network_model.h"

#include <QByteArray>

#include <stdexcept>
#include <utility>
#include <vector>

namespace Utils {

namespace {

// The account's e-mail has no "|", its password may: the first "|||" separates them.
const QString kAccountSeparator = QStringLiteral("|||");

// The transfer key is the first 32 characters of hashText of the user's password; generation and
// opening must derive it the same way, or no profile opens.
QString transferKey(const QString &transferPassword) { return hashText(transferPassword).left(32); }

// Null when the key is absent or holds a non-string such as a number, null or an object, so a
// value of the wrong type counts as missing.
std::optional<QString> textValue(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The two failure messages name the field through `what`; valid JSON of any type is returned, so
// callers check whether it is an object.
Json parseBase64Json(const QString &base64, const char *what)
{
    const auto text = base64DecodeString(base64);
    if (!text)
        throw std::runtime_error(std::string("the profile's ") + what + " is not base64 text");
    Json json = zelvo::json::parse(text->toStdString());
    if (json.is_discarded())
        throw std::runtime_error(std::string("the profile's ") + what + " is not JSON");
    return json;
}

// True only for strict base64 that decodes to exactly 32 bytes; any invalid character makes the
// decode fail instead of being skipped.
bool isKeyText(const QString &base64)
{
    const auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return bytes && (*bytes).size() == 32;
}

// Every value the import writes, checked before the first write.
void checkImportable(const OpenedProfile &p)
{
    const auto require = [](bool ok, const char *what) {
        if (!ok)
            throw std::runtime_error(std::string("The profile cannot be imported: ") + what);
    };
    require(!p.userEmail.isEmpty() && !p.userPassword.isEmpty(), "the account is incomplete");
    require(p.curveKeys && isKeyText(p.curveKeys->privateKey) && isKeyText(p.curveKeys->wgPubKey)
                && isKeyText(p.curveKeys->edPubKey),
            "the key pair is damaged");
    // Compared in UTF-8 bytes, not characters, against kPasswordLength.
    require(p.deviceAESPass.toUtf8().size() == kPasswordLength, "the device AES password is damaged");
    require(p.deviceID && !p.deviceID->isEmpty(), "the device id is missing");
    require(p.networkB64 && !p.networkB64->isEmpty(), "the current network is missing");
    require(p.userNetworkDataB64 && !p.userNetworkDataB64->isEmpty(), "the network map is missing");
    // Parsing every network now rejects a model the import could not read before any store is
    // touched.
    try {
        ZelvoNetworkModel::fromJson(parseBase64Json(*p.networkB64, "current network"));
        const Json map = parseBase64Json(*p.userNetworkDataB64, "network map");
        require(map.is_object(), "the network map is not a map");
        // Each value of the map, whatever its key, must parse as a network model.
        for (const auto &network : map)
            ZelvoNetworkModel::fromJson(network);
    } catch (const std::runtime_error &) {
        // A runtime_error from require or parseBase64Json passes unchanged; any other
        // std::exception, such as one from fromJson, is wrapped, so callers see only
        // std::runtime_error.
        throw;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("The profile cannot be imported: ") + e.what());
    }
}

// Writes the entries in order. When one fails, those written before it get their old values back
// (an entry that was absent is deleted again) and the result is false.
bool writeAllOrNone(const std::vector<std::pair<QString, QString>> &entries)
{
    // Every old value is read before the first write, so a rollback restores what was there when
    // the import began.
    std::vector<std::optional<QString>> old;
    for (const auto &entry : entries)
        old.push_back(getFromSecureStore(entry.first));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (saveToSecureStore(entries[i].first, entries[i].second))
            continue;
        debugLog(QStringLiteral("Profile import: writing ") + entries[i].first + QStringLiteral(" failed, the old entries are put back"));
        // Walks back from i-1 to 0 and leaves the failed entry i itself alone: with seven entries
        // and the third failing (i = 2), entries 1 and 0 are restored.
        for (size_t j = i; j-- > 0;) {
            // An entry that had no old value is deleted rather than written empty; a failed
            // restore is only logged, and the function still returns false.
            const bool back = old[j] ? saveToSecureStore(entries[j].first, *old[j]) : deleteFromSecureStore(entries[j].first);
            if (!back)
                debugLog(QStringLiteral("Profile import: putting back ") + entries[j].first + QStringLiteral(" failed"));
        }
        return false;
    }
    return true;
}

} // namespace

// Each early return writes a "Failed:" line first; the file log is awaited between steps, so the
// coroutine may suspend many times.
QCoro::Task<std::optional<QString>> generateEncryptedProfileWithPassword(QString transferPassword)
{
    co_await FileLogger::log(QStringLiteral("Starting generateEncryptedProfileWithPassword"));
    const auto email = getFromSecureStore(QStringLiteral("userEmail"));
    const auto password = getFromSecureStore(QStringLiteral("userPassword"));
    if (!email || !password) {
        co_await FileLogger::log(QStringLiteral("Failed: userEmail or userPassword is null"));
        co_return std::nullopt;
    }
    co_await FileLogger::log(QStringLiteral("Retrieved email and password from secure store"));
    // Joined with "|||" so that opening can split at the first separator.
    const QString oauthB64 = base64EncodeString(*email + kAccountSeparator + *password);
    co_await FileLogger::log(QStringLiteral("Encoded email and password to base64"));

    const CurveKeyModelPtr keys = getUserCurveKeys();
    if (!keys) {
        co_await FileLogger::log(QStringLiteral("Failed: userCurveKeys is null"));
        co_return std::nullopt;
    }
    co_await FileLogger::log(QStringLiteral("Retrieved user curve keys"));
    const QString deviceAESPassB64 = base64EncodeString(getDeviceAESPassword());
    co_await FileLogger::log(QStringLiteral("Retrieved and encoded AES password"));
    // The keys travel as base64 of their JSON text; the import writes them back to the store in
    // this same form.
    const QString curveB64 = base64EncodeString(QString::fromStdString(keys->toJson().dump()));
    co_await FileLogger::log(QStringLiteral("Encoded curve keys to base64"));

    const QString deviceID = getDeviceID();
    // networkData is required, while the network map read below may be absent.
    const auto networkB64 = getFromSecureStore(QStringLiteral("networkData"));
    if (!networkB64) {
        co_await FileLogger::log(QStringLiteral("Failed: networkB64 is null"));
        co_return std::nullopt;
    }
    co_await FileLogger::log(QStringLiteral("Retrieved device ID and networkB64"));

    const auto networkMapB64 = getFromSecureStore(QStringLiteral("userNetworkMapKey"));
    Json inner = Json::object();
    inner["oauthB64"] = oauthB64.toStdString();
    inner["curveB64"] = curveB64.toStdString();
    inner["deviceAESPassB64"] = deviceAESPassB64.toStdString();
    inner["deviceID"] = deviceID.toStdString();
    inner["networkB64"] = networkB64->toStdString();
    // The map is passed as an optional, not dereferenced; if the value written for an absent map
    // is not a string, textValue gives null on opening and checkImportable refuses the profile.
    inner["userNetworkDataB64"] = zelvo::json::write(networkMapB64);
    co_await FileLogger::log(QStringLiteral("Prepared data map for encryption"));

    // Supplies both the sealed payload and the inner password it was sealed under.
    const EncryptedObjectPtr sealed = generateAESEncryptedFromMapOnTheFly(inner);
    if (!sealed) {
        co_await FileLogger::log(QStringLiteral("Failed: encryptedObj is null"));
        co_return std::nullopt;
    }
    co_await FileLogger::log(QStringLiteral("Generated encrypted object"));
    const auto sealedPassword = aesEncryptText(sealed->password, transferKey(transferPassword));
    if (!sealedPassword) {
        co_await FileLogger::log(QStringLiteral("Failed: encryptedPasswordWithPassword is null"));
        co_return std::nullopt;
    }
    co_await FileLogger::log(QStringLiteral("Encrypted password with user-provided password"));

    Json outer = Json::object();
    outer["password"] = sealedPassword->toStdString();
    outer["payload"] = sealed->payload.toStdString();
    // This two-key object is the whole profile text, in the fixed format other installations read.
    const QString text = QString::fromStdString(outer.dump());
    co_await FileLogger::log(QStringLiteral("Successfully encoded final JSON"));
    co_return text;
}

// Every failure, including any std::exception thrown by parsing or by CurveKeyModel::fromJson,
// gives null; the caller cannot tell a wrong password from a damaged text.
std::optional<OpenedProfile> decryptEncryptedProfileWithPassword(const QString &profileText,
                                                                 const QString &transferPassword)
{
    try {
        const Json outer = zelvo::json::parse(profileText.toStdString());
        if (!outer.is_object())
            return std::nullopt;
        const auto sealedPassword = textValue(outer, "password");
        const auto payload = textValue(outer, "payload");
        if (!sealedPassword || !payload)
            return std::nullopt;
        // A wrong transfer password shows up here, or at the next decryption, as a null result.
        const auto innerPassword = aesDecryptText(*sealedPassword, transferKey(transferPassword));
        if (!innerPassword)
            return std::nullopt;
        const auto innerText = aesDecryptText(*payload, *innerPassword);
        if (!innerText)
            return std::nullopt;
        const Json inner = zelvo::json::parse(innerText->toStdString());
        if (!inner.is_object())
            return std::nullopt;

        const auto oauthB64 = textValue(inner, "oauthB64");
        const auto curveB64 = textValue(inner, "curveB64");
        const auto aesB64 = textValue(inner, "deviceAESPassB64");
        if (!oauthB64 || !curveB64 || !aesB64)
            return std::nullopt;
        const auto account = base64DecodeString(*oauthB64);
        if (!account)
            return std::nullopt;
        // Splits at the first "|||": "a@b|||p|||q" gives the e-mail "a@b" and the password
        // "p|||q". That is why a password may contain the separator and an e-mail may not.
        const qsizetype split = account->indexOf(kAccountSeparator);
        if (split < 0)
            return std::nullopt;
        const auto curveText = base64DecodeString(*curveB64);
        const auto aesPass = base64DecodeString(*aesB64);
        if (!curveText || !aesPass)
            return std::nullopt;
        const Json curve = zelvo::json::parse(curveText->toStdString());
        if (curve.is_discarded())
            return std::nullopt;

        OpenedProfile opened;
        opened.userEmail = account->left(split);
        opened.userPassword = account->mid(split + kAccountSeparator.size());
        opened.curveKeys = CurveKeyModel::fromJson(curve);
        opened.deviceAESPass = *aesPass;
        // These three stay optional: a missing or non-string value is kept as null here and
        // refused only later, by checkImportable.
        opened.deviceID = textValue(inner, "deviceID");
        opened.networkB64 = textValue(inner, "networkB64");
        opened.userNetworkDataB64 = textValue(inner, "userNetworkDataB64");
        return opened;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Only a profile that does not open returns false; validation errors throw before the lock is
// taken.
QCoro::Task<bool> importUserProfile(QString profileText, QString transferPassword)
{
    const std::optional<OpenedProfile> opened = decryptEncryptedProfileWithPassword(profileText, transferPassword);
    if (!opened)
        co_return false;
    const OpenedProfile &p = *opened;
    // A damaged or incomplete profile must leave the stores and the state as they were.
    checkImportable(p);
    // The imported network replaces the current one as one change of the current network.
    zelvo::NetworkChangeLock lock = co_await zelvo::NetworkChanges::instance().begin("an import");

    // The old profile's tunnels are known only by its network map: they stop before it goes,
    // or they would run on with nothing left to stop them.
    if (const auto &stopAll = zelvo::tunnelHooks().stopAllTunnels) {
        auto stopping = stopAll();
        co_await std::move(stopping);
    }

    // Half an import would pair the old account with no networks: every entry is written, or
    // none is left changed.
    if (!writeAllOrNone({
            {QStringLiteral("userEmail"), p.userEmail},
            {QStringLiteral("userPassword"), p.userPassword},
            {QStringLiteral("userCurveKeys"), base64EncodeString(QString::fromStdString(p.curveKeys->toJson().dump()))},
            {QStringLiteral("aesUserPassword"), p.deviceAESPass},
            {QStringLiteral("userNetworkMapKey"), *p.userNetworkDataB64},
            {QStringLiteral("networkData"), *p.networkB64},
            {QStringLiteral("deviceKey"), *p.deviceID},
        }))
        co_return false;

    // The caches are set from the profile right after the reset, so later readers get the imported
    // keys and AES password without reading the store.
    AppState::resetAllFields();
    AppState::curveKeysCache = p.curveKeys;
    AppState::deviceAESPasswordCache = p.deviceAESPass;
    loadNetworkMap();
    getUserNetworkStoredData();
    // The profile's device id is put on the network just loaded from the store.
    if (AppState::userCurrentNetwork)
        AppState::userCurrentNetwork->deviceID = p.deviceID;
    // Logs in with the account just written, provided AppState::userID is unset at this point; if
    // it is set, this call does nothing.
    AuthService::checkAuthentication();
    // The true result comes only after this 4000 ms wait.
    co_await zelvo::sleep(4000);
    co_return true;
}

} // namespace Utils
