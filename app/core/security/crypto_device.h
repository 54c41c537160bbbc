#pragma once
// The device's side of the crypto: its key pair, signing with its Ed25519 key, sealing request
// maps for the server and opening the server's replies, and the device AES password.

#include "core/crypto/crypto_envelope.h"
#include "models/curve_key_model.h"
#include "models/encrypted_object.h"
#include "models/json.h"
#include "models/signed_zelvo_object.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvo {

// The key pair of a 32-byte seed: the clamped seed as X25519 private key, its X25519 public
// key, and the Ed25519 public key whose seed is the clamped private key. Null on a bad seed.
CurveKeyModelPtr curveKeysFromSeed(const QByteArray &seed);

} // namespace zelvo

namespace Utils {

// A new key pair from 32 fresh random bytes; null when the random source fails.
CurveKeyModelPtr generateUserCurveKeys();

// Base64 of the Ed25519 signature of the text's UTF-8 bytes with the device's key; "" when the
// device has no (usable) key pair.
QString signDataWithEd25519(const QString &text);
// The signed object of a map with the device's key; null without a key pair.
SignedZelvoObjectPtr generateAndSignZelvoObject(const Json &map);
// Whether the object's hash matches and its signature is the server's.
bool verifySignedZelvoObject(const SignedZelvoObject &object);

// The object's JSON text encrypted under a fresh password, the password left in clear.
EncryptedObjectPtr generateAESEncryptedOnTheFly(const SignedZelvoObject &object);
// The map's JSON text encrypted under a fresh password, the password left in clear.
EncryptedObjectPtr generateAESEncryptedFromMapOnTheFly(const Json &map);

// Seals a request map for the server; null when the device has no key pair or a step fails.
EncryptedObjectPtr createEncryptedObjectFromMap(const Json &map);
EncryptedObjectPtr encryptMapUsingTheServerKeyObject(const Json &map);
// Opens and verifies a reply from the server. A device without a key pair gives none; a
// damaged stored key pair fails.
zelvo::envelope::OpenResult decryptEncryptedObjectToMap(const EncryptedObject &envelope);

// The keys that open the server's replies, read once on the calling thread, so that opening
// itself (pure CPU) may run anywhere. `problem` holds why they cannot be used.
// An envelope's two texts, read in place.
struct SealedTexts {
    QByteArrayView password;
    QByteArrayView payload;
};

struct ReplyOpener {
    QByteArray ownPrivateKey;
    QByteArray serverX25519PublicKey;
    QByteArray serverEd25519PublicKey;
    std::optional<zelvo::envelope::OpenResult> problem;

    zelvo::envelope::OpenResult open(const EncryptedObject &envelope) const;
    // The same on the reply's "data" as it came; throws ModelReadError where reading it as an
    // EncryptedObject would.
    zelvo::envelope::OpenResult open(const Json &envelope,
                                     zelvo::envelope::MapForm form = zelvo::envelope::MapForm::values) const;
    zelvo::envelope::OpenResult open(const SealedTexts &envelope,
                                     zelvo::envelope::MapForm form = zelvo::envelope::MapForm::values) const;
};
ReplyOpener replyOpener();

// The envelope of a reply body kept parsed, in place, when it is the plain case: no "error", and
// "data" holding the password and payload texts. Anything else is read from the body's values.
std::optional<SealedTexts> sealedTextsInPlace(const zelvo::json::Document &body);

// The device AES password: cached, else stored in "aesUserPassword", else made, stored and
// (only when the write succeeded) cached.
QString getDeviceAESPassword();

} // namespace Utils
