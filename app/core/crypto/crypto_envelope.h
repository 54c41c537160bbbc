#pragma once
// The sealed envelope spoken with the backend, for either side of the wire.
//
// A map is signed ({"data", "dataHash", "signature"}), the signed object's JSON text is encrypted
// under a fresh 32-character password (the "payload"), and that password is encrypted under the
// request key that both sides derive by X25519 (the "password"). The functions take every key as
// an argument (raw 32 bytes), so the client and the stand-in backend share them unchanged.

#include "models/json.h"
#include "models/json_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zelvo::envelope {

// The 32-character request key: the X25519 secret of the two keys as base64, that text's UTF-8
// bytes as base58, padded on the right with "0" and cut to 32 characters. Absent when the
// secret cannot be derived.
std::optional<QString> requestKey(const QByteArray &ownPrivateKey, const QByteArray &peerPublicKey);

// {"data": base64 of the map's JSON text, "dataHash": hex SHA-256 of "data", "signature": base64
// of the Ed25519 signature of the "dataHash" text}. Absent when signing fails.
std::optional<Json> signMap(const Json &map, const QByteArray &signingSeed);
// The same for a map already written as JSON text.
std::optional<Json> signText(const QString &mapText, const QByteArray &signingSeed);

enum class Verification {
    valid,
    // "dataHash" is not the hash of "data" (compared exactly, case included).
    hashMismatch,
    // The signature is not base64, not 64 bytes, or does not verify with the signer's key.
    badSignature,
};
Verification verify(const QString &data, const QString &dataHash, const QString &signature,
                    const QByteArray &signerPublicKey);
// The same on the texts' UTF-8 bytes.
Verification verifyBytes(QByteArrayView data, QByteArrayView dataHash, QByteArrayView signature,
                         const QByteArray &signerPublicKey);

// A text encrypted under a fresh random password, the password left in clear.
struct FreshEncryption {
    QString password;
    QString payload;
};
std::optional<FreshEncryption> encryptWithFreshPassword(const QString &text);

// Seals a map: {"password", "payload"}. `ownPrivateKey` and `peerPublicKey` are X25519 keys for
// the request key; `signingSeed` is the sender's Ed25519 seed. Absent when a step fails.
std::optional<Json> seal(const Json &map, const QByteArray &ownPrivateKey, const QByteArray &signingSeed,
                         const QByteArray &peerPublicKey);
std::optional<Json> sealText(const QString &mapText, const QByteArray &ownPrivateKey, const QByteArray &signingSeed,
                             const QByteArray &peerPublicKey);

// How the opened map is given: as JSON values (`map`), or as a document (`document`), which
// keeps a large map parsed for its records to be read straight from it.
enum class MapForm { values, document };

// The outcome of opening an envelope. `none` is an envelope that was readable but carries no
// usable signed object (a password or payload that does not decrypt, a missing key, a hash that
// differs); `failed` is one that is broken or forged (not an envelope, decrypted text that is not
// JSON, a signature that does not verify, "data" that is not a JSON object). The transport
// counts a failure against the endpoint and a none not.
struct OpenResult {
    enum class Status { opened, none, failed };
    Status status = Status::none;
    Json map;       // the reply map, when opened
    QString reason; // why it gave none or failed, for the log
    // The reply map instead, when it was asked for as a document.
    zelvo::json::Document document;

    bool opened() const { return status == Status::opened; }
    bool isNone() const { return status == Status::none; }
    bool failed() const { return status == Status::failed; }

    static OpenResult ofMap(Json map) { return {Status::opened, std::move(map), {}, {}}; }
    static OpenResult none(QString reason) { return {Status::none, Json(), std::move(reason), {}}; }
    static OpenResult failure(QString reason) { return {Status::failed, Json(), std::move(reason), {}}; }
};

// Opens and verifies an envelope ({"password", "payload"} texts). `ownPrivateKey` and
// `peerPublicKey` are the X25519 keys of the request key; `signerPublicKey` is the sender's
// Ed25519 public key.
OpenResult open(const Json &envelope, const QByteArray &ownPrivateKey, const QByteArray &peerPublicKey,
                const QByteArray &signerPublicKey, MapForm form = MapForm::values);

// The same for the two texts of an envelope already read.
OpenResult open(const QString &sealedPassword, const QString &payload, const QByteArray &ownPrivateKey,
                const QByteArray &peerPublicKey, const QByteArray &signerPublicKey);
// The same on the texts' bytes: a reply of megabytes is never turned into UTF-16 text.
OpenResult openBytes(QByteArrayView sealedPassword, QByteArrayView payload, const QByteArray &ownPrivateKey,
                     const QByteArray &peerPublicKey, const QByteArray &signerPublicKey,
                     MapForm form = MapForm::values);

} // namespace zelvo::envelope

namespace Utils {

// The request key of the device's private key (base64) and the server's X25519 public key from
// the settings; absent when either key is unusable.
std::optional<QString> getSharedKeyFromCurve(const QString &privateKey);

} // namespace Utils
