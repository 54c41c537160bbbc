/*
 * The device's side of the crypto, built on the device key pair from the identity store and the
 * server keys from settings. Every signing or sealing call first reads the device private key
 * through devicePrivateKey, so a missing or damaged key pair ends in an empty or null result
 * rather than an exception. ReplyOpener splits reading keys from using them: replyOpener reads the
 * key pair and settings once and records any failure in `problem`, and each open overload then
 * only decrypts. The AES password is looked up in the AppState cache, then the secure store, and
 * is otherwise generated.
 */
#include "core/security/crypto_device.h"

#include "models/json_dom.h"
#include "core/state/app_state.h"
#include "core/security/identity.h"
#include "core/security/secure_store.h"
#include "core/base/settings.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceCrypto, "zelvo.crypto")

namespace zelvo {

CurveKeyModelPtr curveKeysFromSeed(const QByteArray &seed)
{
    const QByteArray privateKey = crypto::clampX25519(seed);
    // X25519 clamps the scalar itself: the seed and the clamped key have the same public key.
    const QByteArray wgPublic = crypto::x25519PublicKey(seed);
    // The Ed25519 key is derived from the clamped bytes, not the raw seed, so both public keys
    // follow from the one stored private key.
    const QByteArray edPublic = crypto::ed25519PublicKey(privateKey);
    if (privateKey.isEmpty() || wgPublic.isEmpty() || edPublic.isEmpty())
        return nullptr;
    auto keys = std::make_shared<CurveKeyModel>();
    keys->privateKey = QString::fromLatin1(privateKey.toBase64());
    keys->wgPubKey = QString::fromLatin1(wgPublic.toBase64());
    keys->edPubKey = QString::fromLatin1(edPublic.toBase64());
    return keys;
}

} // namespace zelvo

namespace Utils {

namespace {

// The device's private key bytes, or empty when there is no usable key pair.
QByteArray devicePrivateKey()
{
    // getUserCurveKeys throws on a damaged stored entry. The exception is logged and turned into
    // an empty result, so the callers below handle a damaged key pair the same way as a missing
    // one.
    try {
        if (const auto keys = getUserCurveKeys())
            return zelvo::crypto::keyFromBase64(keys->privateKey);
    } catch (const std::exception &e) {
        qCWarning(lcDeviceCrypto) << "The device key pair cannot be read:" << e.what();
    }
    return {};
}

// Wraps the envelope's password and payload as an EncryptedObject. A failed encryption gives null.
EncryptedObjectPtr clearPasswordObject(const QString &text)
{
    const auto encrypted = zelvo::envelope::encryptWithFreshPassword(text);
    if (!encrypted)
        return nullptr;
    auto object = std::make_shared<EncryptedObject>();
    object->password = encrypted->password;
    object->payload = encrypted->payload;
    return object;
}

} // namespace

CurveKeyModelPtr generateUserCurveKeys()
{
    const QByteArray seed = zelvo::crypto::randomBytes(zelvo::crypto::kKeySize);
    if (seed.isEmpty())
        return nullptr;
    return zelvo::curveKeysFromSeed(seed);
}

QString signDataWithEd25519(const QString &text)
{
    const QByteArray seed = devicePrivateKey();
    if (seed.isEmpty())
        return {};
    // The clamped private key serves as the Ed25519 seed, matching the edPubKey made in
    // curveKeysFromSeed.
    return QString::fromLatin1(zelvo::crypto::ed25519Sign(seed, text.toUtf8()).toBase64());
}

SignedZelvoObjectPtr generateAndSignZelvoObject(const Json &map)
{
    const QByteArray seed = devicePrivateKey();
    if (seed.isEmpty())
        return nullptr;
    const auto signedObject = zelvo::envelope::signMap(map, seed);
    if (!signedObject)
        return nullptr;
    return SignedZelvoObject::fromJson(*signedObject);
}

bool verifySignedZelvoObject(const SignedZelvoObject &object)
{
    // The server's Ed25519 key comes from settings on each call. Any Verification other than
    // valid, such as a hash mismatch, gives false.
    return zelvo::envelope::verify(object.data, object.dataHash, object.signature,
                                   zelvo::crypto::keyFromBase64(zelvo::settings().serverEd25519PublicKey))
           == zelvo::envelope::Verification::valid;
}

EncryptedObjectPtr generateAESEncryptedOnTheFly(const SignedZelvoObject &object)
{
    return clearPasswordObject(QString::fromStdString(object.toJson().dump()));
}

EncryptedObjectPtr generateAESEncryptedFromMapOnTheFly(const Json &map)
{
    // dump can throw a Json::exception, for example on a string that cannot be written. That case
    // becomes null instead of leaving the function.
    try {
        return clearPasswordObject(QString::fromStdString(map.dump()));
    } catch (const Json::exception &) {
        return nullptr;
    }
}

EncryptedObjectPtr createEncryptedObjectFromMap(const Json &map)
{
    const QByteArray privateKey = devicePrivateKey();
    if (privateKey.isEmpty())
        return nullptr;
    const auto sealed = zelvo::envelope::seal(map, privateKey, privateKey,
                                              zelvo::crypto::keyFromBase64(zelvo::settings().serverX25519PublicKey));
    if (!sealed)
        return nullptr;
    return EncryptedObject::fromJson(*sealed);
}

// The same sealing under a second name.
EncryptedObjectPtr encryptMapUsingTheServerKeyObject(const Json &map) { return createEncryptedObjectFromMap(map); }

// Key reading happens only here, so a ReplyOpener can be handed to another thread. An exception
// gives a failure problem and no key pair gives a none problem. In both cases the key fields stay
// empty and open returns the problem without decrypting.
ReplyOpener replyOpener()
{
    ReplyOpener opener;
    CurveKeyModelPtr keys;
    try {
        keys = getUserCurveKeys();
    } catch (const std::exception &e) {
        opener.problem = zelvo::envelope::OpenResult::failure(QStringLiteral("the device key pair cannot be read: ")
                                                              + QString::fromUtf8(e.what()));
        return opener;
    }
    if (!keys) {
        opener.problem = zelvo::envelope::OpenResult::none(QStringLiteral("the device has no key pair"));
        return opener;
    }
    const auto &s = zelvo::settings();
    opener.ownPrivateKey = zelvo::crypto::keyFromBase64(keys->privateKey);
    opener.serverX25519PublicKey = zelvo::crypto::keyFromBase64(s.serverX25519PublicKey);
    opener.serverEd25519PublicKey = zelvo::crypto::keyFromBase64(s.serverEd25519PublicKey);
    return opener;
}

zelvo::envelope::OpenResult ReplyOpener::open(const EncryptedObject &envelope) const
{
    if (problem)
        return *problem;
    return zelvo::envelope::open(envelope.password, envelope.payload, ownPrivateKey, serverX25519PublicKey,
                                 serverEd25519PublicKey);
}

zelvo::envelope::OpenResult ReplyOpener::open(const Json &envelope, zelvo::envelope::MapForm form) const
{
    // Returns a pointer to the member's string inside `envelope`, or null when `envelope` is not
    // an object or the member is missing or not a string.
    const auto text = [&envelope](const char *key) -> const std::string * {
        const auto it = envelope.is_object() ? envelope.find(key) : envelope.end();
        return it != envelope.end() && it->is_string() ? &it->get_ref<const std::string &>() : nullptr;
    };
    const std::string *password = text("password");
    const std::string *payload = text("payload");
    // When either text is missing, the EncryptedObject reader handles the other shapes, including
    // its errors.
    if (!password || !payload)
        return open(*EncryptedObject::fromJson(envelope));
    // Read in place: no copy of a payload of megabytes.
    return open(SealedTexts{QByteArrayView(password->data(), qsizetype(password->size())),
                            QByteArrayView(payload->data(), qsizetype(payload->size()))},
                form);
}

// The returned views point into the storage that `body` holds, so `body` must outlive the
// SealedTexts and be left unchanged while they are used.
std::optional<SealedTexts> sealedTextsInPlace(const zelvo::json::Document &body)
{
    using zelvo::json::dom::lastMember;
    const zelvo::json::DomElement *root = body.root();
    if (!root || !root->is_object())
        return std::nullopt;
    // A reply with a non-null "error" is not the plain case. It returns none so that the caller
    // reads the body's values instead.
    if (const auto error = lastMember(*root, "error"); error && !error->is_null())
        return std::nullopt;
    const auto data = lastMember(*root, "data");
    if (!data)
        return std::nullopt;
    const auto password = lastMember(*data, "password");
    const auto payload = lastMember(*data, "payload");
    // Both members must exist and both must be strings. Otherwise there are no bytes to view in
    // place.
    if (!password || !payload || !password->is_string() || !payload->is_string())
        return std::nullopt;
    const auto view = [](const zelvo::json::DomElement &text) {
        const std::string_view bytes = zelvo::json::dom::textOf(text);
        return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
    };
    return SealedTexts{view(*password), view(*payload)};
}

zelvo::envelope::OpenResult ReplyOpener::open(const SealedTexts &envelope, zelvo::envelope::MapForm form) const
{
    if (problem)
        return *problem;
    return zelvo::envelope::openBytes(envelope.password, envelope.payload, ownPrivateKey, serverX25519PublicKey,
                                      serverEd25519PublicKey, form);
}

// Builds a fresh opener on each call, so the keys are read again every time.
zelvo::envelope::OpenResult decryptEncryptedObjectToMap(const EncryptedObject &envelope)
{
    return replyOpener().open(envelope);
}

QString getDeviceAESPassword()
{
    // The AppState cache is checked before the secure store, so after the first success the store
    // is not read again in this run.
    if (AppState::deviceAESPasswordCache)
        return *AppState::deviceAESPasswordCache;
    if (auto stored = getFromSecureStore(QStringLiteral("aesUserPassword"))) {
        AppState::deviceAESPasswordCache = stored;
        return *stored;
    }
    const QString password = generateRandomCode(kPasswordLength);
    // An empty code means generation failed. It is returned as is, without being stored or cached.
    if (password.isEmpty())
        return password;
    // When the write fails, the password is returned but not cached. The next call finds neither
    // cache nor store entry and makes a different password.
    if (saveToSecureStore(QStringLiteral("aesUserPassword"), password))
        AppState::deviceAESPasswordCache = password;
    return password;
}

} // namespace Utils
