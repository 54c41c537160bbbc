/*
 * Builds and opens the signed, doubly encrypted envelope. Sealing runs requestKey and signText,
 * encrypts the signed object's JSON text under a fresh password, then encrypts that password under
 * the request key. Opening runs the same steps backwards in openBytes, which both open overloads
 * feed with byte views of the envelope's texts. The large payload stays bytes and is parsed in
 * place, and views into the parsed signed object are valid only while that document lives.
 * Utils::getSharedKeyFromCurve derives the request key against the server key from the settings.
 */
#include "core/crypto/crypto_envelope.h"

#include "core/base/settings.h"
#include "core/crypto/base58.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "models/json_dom.h"

namespace zelvo::envelope {

namespace {

constexpr int kRequestKeyLength = 32;

// Json::dump throws rather than returning a bad text; catching it turns that into an absent
// result, so signMap and seal report failure instead of throwing.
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
    // get_ref throws unless the value is a string, so callers pass only string members. The view
    // borrows the Json's storage and lasts only as long as that value does.
    const std::string &s = text.get_ref<const std::string &>();
    return QByteArrayView(s.data(), qsizetype(s.size()));
}

// Null when the key is absent or its value is not a string, so open checks both envelope members
// the same way.
const Json *textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return nullptr;
    return &*it;
}

// A member of the signed object: absent or null, not a text, or its text's bytes (in place).
struct Member {
    enum class Kind { missing, notText, text } kind = Kind::missing;
    QByteArrayView bytes;
};

// Handles two representations: when the document holds JSON values they are searched directly,
// otherwise the simdjson tree is walked. A null value counts as missing, like an absent key, and
// the returned view points into the document.
Member memberOf(const json::Document &object, const char *key)
{
    Member member;
    if (const Json *values = object.values()) {
        const auto it = values->find(key);
        if (it == values->end() || it->is_null())
            return member;
        if (!it->is_string())
            return {Member::Kind::notText, {}};
        return {Member::Kind::text, bytesOf(*it)};
    }
    // The last of a key given twice, as among the JSON values.
    const simdjson::dom::object fields = object.root()->get_object().value_unsafe();
    // value_unsafe relies on the caller having checked that the root is an object, as openBytes
    // does. Each matching key overwrites the earlier result.
    for (const auto field : fields) {
        if (field.key != key)
            continue;
        if (field.value.is_null())
            member = {};
        else if (!field.value.is_string())
            member = {Member::Kind::notText, {}};
        else {
            const std::string_view text = json::dom::textOf(field.value);
            member = {Member::Kind::text, QByteArrayView(text.data(), qsizetype(text.size()))};
        }
    }
    return member;
}

// The text a document is, when it is one.
std::optional<QByteArray> textOf(const json::Document &document)
{
    // The string is copied out, so the result stays valid after the document it came from is
    // replaced.
    if (const Json *values = document.values())
        return values->is_string() ? std::optional(QByteArray::fromStdString(values->get_ref<const std::string &>()))
                                   : std::nullopt;
    if (!document.root()->is_string())
        return std::nullopt;
    const std::string_view text = json::dom::textOf(*document.root());
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// A 32-byte secret is 44 base64 characters, and base58 of those 44 bytes runs well over 32
// characters. So the cut to 32 decides the key, and the '0' padding matters only for a shorter
// encoding.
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

// Absent when the map cannot be written as JSON text or signing fails.
std::optional<Json> signMap(const Json &map, const QByteArray &signingSeed)
{
    const auto text = dump(map);
    if (!text)
        return std::nullopt;
    return signText(fromStd(*text), signingSeed);
}

// The signature covers the UTF-8 bytes of the hex hash text, not the data itself. verifyBytes
// mirrors this: it checks the hash against the data, then the signature over the hash text.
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
    // The hash is checked first and needs no key. toHex gives lowercase hex, so an uppercase hash
    // of the right data is a mismatch. A mismatch is reported apart from a bad signature, so
    // openBytes can class it as none.
    if (dataHash != QByteArrayView(crypto::sha256(data).toHex()))
        return Verification::hashMismatch;
    const auto signatureBytes = crypto::fromBase64(signature);
    if (!signatureBytes || signatureBytes->size() != crypto::kSignatureSize)
        return Verification::badSignature;
    // The Ed25519 check runs over the hash text's bytes, matching what signText signed.
    if (!crypto::ed25519Verify(signerPublicKey, dataHash.toByteArray(), *signatureBytes))
        return Verification::badSignature;
    return Verification::valid;
}

// An empty password means generation failed; on success the password is returned in clear for the
// caller to seal.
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
    // The request key is derived before signing, so an unusable key pair costs no signing or
    // encryption.
    const auto key = requestKey(ownPrivateKey, peerPublicKey);
    if (!key)
        return std::nullopt;
    const auto signedObject = signText(mapText, signingSeed);
    if (!signedObject)
        return std::nullopt;
    // The signed object holds only base64 and hex texts, so its dump is plain ASCII and does not
    // throw.
    const auto encrypted = encryptWithFreshPassword(fromStd(signedObject->dump()));
    if (!encrypted)
        return std::nullopt;
    // Only the fresh password is encrypted under the request key; the payload itself is encrypted
    // only under the fresh password.
    const auto sealedPassword = Utils::aesEncryptText(encrypted->password, *key);
    if (!sealedPassword)
        return std::nullopt;
    Json envelope = Json::object();
    envelope["password"] = sealedPassword->toStdString();
    envelope["payload"] = encrypted->payload.toStdString();
    return envelope;
}

OpenResult open(const Json &envelope, const QByteArray &ownPrivateKey, const QByteArray &peerPublicKey,
                const QByteArray &signerPublicKey, MapForm form)
{
    // Shape checks come first, and both members must be strings. Their bytes are then read in
    // place from the envelope, without copying.
    if (!envelope.is_object())
        return OpenResult::failure(QStringLiteral("the envelope is not an object"));
    const Json *password = textMember(envelope, "password");
    const Json *payload = textMember(envelope, "payload");
    if (!password || !payload)
        return OpenResult::failure(QStringLiteral("the envelope lacks its password or payload"));
    return openBytes(bytesOf(*password), bytesOf(*payload), ownPrivateKey, peerPublicKey, signerPublicKey, form);
}

// The form is left at its default, so this overload always gives the map as JSON values.
OpenResult open(const QString &sealedPassword, const QString &payload, const QByteArray &ownPrivateKey,
                const QByteArray &peerPublicKey, const QByteArray &signerPublicKey)
{
    // Only base64 opens, and base64 is Latin-1.
    return openBytes(sealedPassword.toLatin1(), payload.toLatin1(), ownPrivateKey, peerPublicKey, signerPublicKey);
}

OpenResult openBytes(QByteArrayView sealedPassword, QByteArrayView payload, const QByteArray &ownPrivateKey,
                     const QByteArray &peerPublicKey, const QByteArray &signerPublicKey, MapForm form)
{
    // Each failure before the signed object is parsed gives none: no request key, or a password or
    // payload that does not decrypt.
    const auto key = requestKey(ownPrivateKey, peerPublicKey);
    if (!key)
        return OpenResult::none(QStringLiteral("no request key"));
    const auto password = Utils::aesDecryptText(QString::fromLatin1(sealedPassword), *key);
    if (!password)
        return OpenResult::none(QStringLiteral("the password does not decrypt"));
    // The payload can be megabytes: it stays bytes from here on, read in place.
    auto text = Utils::aesDecryptBytes(payload, *password);
    if (!text)
        return OpenResult::none(QStringLiteral("the payload does not decrypt"));

    // The decrypted buffer is moved into the document, and the member views taken later point into
    // it.
    json::Document signedObject = json::Document::parse(std::move(*text));
    text = std::nullopt;
    // The other side may send the signed object as a JSON text holding it.
    if (auto inner = textOf(signedObject))
        signedObject = json::Document::parse(std::move(*inner));
    // Only one level of quoting is unwrapped; a text inside a text parses to a string and then
    // fails the object check below with none.
    if (signedObject.isDiscarded())
        return OpenResult::failure(QStringLiteral("the payload is not JSON"));

    if (!signedObject.isObject())
        return OpenResult::none(QStringLiteral("the payload is not a signed object"));
    Member members[3];
    const char *const names[] = {"data", "dataHash", "signature"};
    // Members are checked in the order data, dataHash, signature, so the first faulty one names
    // the reason. A missing member gives none, and a member that is not text gives failure.
    for (int i = 0; i < 3; ++i) {
        members[i] = memberOf(signedObject, names[i]);
        if (members[i].kind == Member::Kind::missing)
            return OpenResult::none(QStringLiteral("the signed object lacks \"%1\"").arg(QLatin1String(names[i])));
        if (members[i].kind == Member::Kind::notText)
            return OpenResult::failure(
                QStringLiteral("\"%1\" of the signed object is not a text").arg(QLatin1String(names[i])));
    }
    const QByteArrayView data = members[0].bytes;
    switch (verifyBytes(data, members[1].bytes, members[2].bytes, signerPublicKey)) {
    case Verification::hashMismatch:
        return OpenResult::none(QStringLiteral("the data hash differs"));
    case Verification::badSignature:
        return OpenResult::failure(QStringLiteral("the signature does not verify"));
    case Verification::valid:
        break;
    }

    // The data is decoded while signedObject still holds the bytes that `data` views, and the
    // decoded text must be UTF-8 before it is parsed as the map.
    auto mapText = crypto::fromBase64(data);
    if (!mapText || !isUtf8(*mapText))
        return OpenResult::failure(QStringLiteral("the data is not base64 of UTF-8"));
    // The signed object is released only here, after the last use of the views into it.
    signedObject = json::Document();
    json::Document map = json::Document::parse(std::move(*mapText));
    if (map.isDiscarded() || !map.isObject())
        return OpenResult::failure(QStringLiteral("the data is not a JSON object"));
    // In document form the map member stays a null Json, and the parsed document carries the map.
    if (form == MapForm::document) {
        OpenResult result = OpenResult::ofMap(Json());
        result.document = std::move(map);
        return result;
    }
    return OpenResult::ofMap(map.takeJson());
}

} // namespace zelvo::envelope

namespace Utils {

// A key that is not base64 of exactly 32 bytes decodes to empty, which privateKey rejects by size,
// so the result is then absent.
std::optional<QString> getSharedKeyFromCurve(const QString &privateKey)
{
    return zelvo::envelope::requestKey(zelvo::crypto::keyFromBase64(privateKey),
                                       zelvo::crypto::keyFromBase64(zelvo::settings().serverX25519PublicKey));
}

} // namespace Utils
