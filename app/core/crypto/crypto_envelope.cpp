#include "core/crypto/crypto_envelope.h"

#include "core/base/settings.h"
#include "core/crypto/base58.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"

namespace zelvo::envelope {

namespace {

constexpr int kRequestKeyLength = 32;

std::optional<std::string> dump(const Json &value)
{
    try {
        return value.dump();
    } catch (const Json::exception &) {
        return std::nullopt; // a text that is not UTF-8
    }
}

QString fromStd(const std::string &s) { return QString::fromStdString(s); }

// A JSON text's UTF-8 bytes, in place.
QByteArrayView bytesOf(const Json &text)
{
    const std::string &s = text.get_ref<const std::string &>();
    return QByteArrayView(s.data(), qsizetype(s.size()));
}

const Json *textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return nullptr;
    return &*it;
}

} // namespace

std::optional<QString> requestKey(const QByteArray &ownPrivateKey, const QByteArray &peerPublicKey)
{
    const QByteArray secret = crypto::x25519SharedSecret(ownPrivateKey, peerPublicKey);
    if (secret.isEmpty())
        return std::nullopt;
    QString key = base58Encode(secret.toBase64());
    if (key.size() < kRequestKeyLength)
        key = key.leftJustified(kRequestKeyLength, QLatin1Char('0'));
    return key.left(kRequestKeyLength);
}

std::optional<Json> signMap(const Json &map, const QByteArray &signingSeed)
{
    const auto text = dump(map);
    if (!text)
        return std::nullopt;
    return signText(fromStd(*text), signingSeed);
}

std::optional<Json> signText(const QString &mapText, const QByteArray &signingSeed)
{
    const QString data = Utils::base64EncodeString(mapText);
    const QString dataHash = Utils::hashText(data);
    const QByteArray signature = crypto::ed25519Sign(signingSeed, dataHash.toUtf8());
    if (signature.isEmpty())
        return std::nullopt;
    Json signedObject = Json::object();
    signedObject["data"] = data.toStdString();
    signedObject["dataHash"] = dataHash.toStdString();
    signedObject["signature"] = signature.toBase64().toStdString();
    return signedObject;
}

Verification verify(const QString &data, const QString &dataHash, const QString &signature,
                    const QByteArray &signerPublicKey)
{
    return verifyBytes(data.toUtf8(), dataHash.toUtf8(), signature.toLatin1(), signerPublicKey);
}

Verification verifyBytes(QByteArrayView data, QByteArrayView dataHash, QByteArrayView signature,
                         const QByteArray &signerPublicKey)
{
    if (dataHash != QByteArrayView(crypto::sha256(data).toHex()))
        return Verification::hashMismatch;
    const auto signatureBytes = crypto::fromBase64(signature);
    if (!signatureBytes || signatureBytes->size() != crypto::kSignatureSize)
        return Verification::badSignature;
    if (!crypto::ed25519Verify(signerPublicKey, dataHash.toByteArray(), *signatureBytes))
        return Verification::badSignature;
    return Verification::valid;
}

std::optional<FreshEncryption> encryptWithFreshPassword(const QString &text)
{
    const QString password = Utils::generateRandomCode(Utils::kPasswordLength);
    if (password.isEmpty())
        return std::nullopt;
    const auto payload = Utils::aesEncryptText(text, password);
    if (!payload)
        return std::nullopt;
    return FreshEncryption{password, *payload};
}

std::optional<Json> seal(const Json &map, const QByteArray &ownPrivateKey, const QByteArray &signingSeed,
                         const QByteArray &peerPublicKey)
{
    const auto text = dump(map);
    if (!text)
        return std::nullopt;
    return sealText(fromStd(*text), ownPrivateKey, signingSeed, peerPublicKey);
}

std::optional<Json> sealText(const QString &mapText, const QByteArray &ownPrivateKey, const QByteArray &signingSeed,
                             const QByteArray &peerPublicKey)
{
    const auto key = requestKey(ownPrivateKey, peerPublicKey);
    if (!key)
        return std::nullopt;
    const auto signedObject = signText(mapText, signingSeed);
    if (!signedObject)
        return std::nullopt;
    const auto encrypted = encryptWithFreshPassword(fromStd(signedObject->dump()));
    if (!encrypted)
        return std::nullopt;
    const auto sealedPassword = Utils::aesEncryptText(encrypted->password, *key);
    if (!sealedPassword)
        return std::nullopt;
    Json envelope = Json::object();
    envelope["password"] = sealedPassword->toStdString();
    envelope["payload"] = encrypted->payload.toStdString();
    return envelope;
}

OpenResult open(const Json &envelope, const QByteArray &ownPrivateKey, const QByteArray &peerPublicKey,
                const QByteArray &signerPublicKey)
{
    if (!envelope.is_object())
        return OpenResult::failure(QStringLiteral("the envelope is not an object"));
    const Json *password = textMember(envelope, "password");
    const Json *payload = textMember(envelope, "payload");
    if (!password || !payload)
        return OpenResult::failure(QStringLiteral("the envelope lacks its password or payload"));
    return openBytes(bytesOf(*password), bytesOf(*payload), ownPrivateKey, peerPublicKey, signerPublicKey);
}

OpenResult open(const QString &sealedPassword, const QString &payload, const QByteArray &ownPrivateKey,
                const QByteArray &peerPublicKey, const QByteArray &signerPublicKey)
{
    // Only base64 opens, and base64 is Latin-1.
    return openBytes(sealedPassword.toLatin1(), payload.toLatin1(), ownPrivateKey, peerPublicKey, signerPublicKey);
}

OpenResult openBytes(QByteArrayView sealedPassword, QByteArrayView payload, const QByteArray &ownPrivateKey,
                     const QByteArray &peerPublicKey, const QByteArray &signerPublicKey)
{
    const auto key = requestKey(ownPrivateKey, peerPublicKey);
    if (!key)
        return OpenResult::none(QStringLiteral("no request key"));
    const auto password = Utils::aesDecryptText(QString::fromLatin1(sealedPassword), *key);
    if (!password)
        return OpenResult::none(QStringLiteral("the password does not decrypt"));
    // The payload can be megabytes: it stays bytes from here on.
    auto text = Utils::aesDecryptBytes(payload, *password);
    if (!text)
        return OpenResult::none(QStringLiteral("the payload does not decrypt"));

    Json signedObject = zelvo::json::parse(std::string_view(text->constData(), std::size_t(text->size())));
    text = std::nullopt;
    // The other side may send the signed object as a JSON text holding it.
    if (signedObject.is_string())
        signedObject = zelvo::json::parse(signedObject.get_ref<const std::string &>());
    if (signedObject.is_discarded())
        return OpenResult::failure(QStringLiteral("the payload is not JSON"));

    if (!signedObject.is_object())
        return OpenResult::none(QStringLiteral("the payload is not a signed object"));
    for (const char *k : {"data", "dataHash", "signature"}) {
        const auto it = signedObject.find(k);
        if (it == signedObject.end() || it->is_null())
            return OpenResult::none(QStringLiteral("the signed object lacks \"%1\"").arg(QLatin1String(k)));
        if (!it->is_string())
            return OpenResult::failure(QStringLiteral("\"%1\" of the signed object is not a text").arg(QLatin1String(k)));
    }
    const QByteArrayView data = bytesOf(signedObject["data"]);
    switch (verifyBytes(data, bytesOf(signedObject["dataHash"]), bytesOf(signedObject["signature"]),
                        signerPublicKey)) {
    case Verification::hashMismatch:
        return OpenResult::none(QStringLiteral("the data hash differs"));
    case Verification::badSignature:
        return OpenResult::failure(QStringLiteral("the signature does not verify"));
    case Verification::valid:
        break;
    }

    const auto mapText = crypto::fromBase64(data);
    if (!mapText || !isUtf8(*mapText))
        return OpenResult::failure(QStringLiteral("the data is not base64 of UTF-8"));
    signedObject = Json();
    Json map = zelvo::json::parse(std::string_view(mapText->constData(), std::size_t(mapText->size())));
    if (map.is_discarded() || !map.is_object())
        return OpenResult::failure(QStringLiteral("the data is not a JSON object"));
    return OpenResult::ofMap(std::move(map));
}

} // namespace zelvo::envelope

namespace Utils {

std::optional<QString> getSharedKeyFromCurve(const QString &privateKey)
{
    return zelvo::envelope::requestKey(zelvo::crypto::keyFromBase64(privateKey),
                                       zelvo::crypto::keyFromBase64(zelvo::settings().serverX25519PublicKey));
}

} // namespace Utils
