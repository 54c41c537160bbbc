#pragma once
// Cryptographic primitives on raw bytes, all through OpenSSL: the secure random source,
// SHA-256, X25519 (RFC 7748), Ed25519 (RFC 8032) and AES-CBC with PKCS#7 padding.
// Every function reports a failure as an empty / absent result and never throws.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelvo::crypto {

inline constexpr int kKeySize = 32;
inline constexpr int kSignatureSize = 64;
inline constexpr int kAesBlockSize = 16;

// `count` bytes from the platform's secure random source; empty when it fails.
QByteArray randomBytes(int count);
// A uniform draw from [0, bound) (1 <= bound <= 256), by rejection so that no value is favoured.
std::optional<int> uniformIndex(int bound);
// `count` such draws at once.
std::optional<std::vector<int>> uniformIndices(int bound, int count);

QByteArray sha256(QByteArrayView data);

// The scalar clamped as RFC 7748 prescribes (first byte & 0xF8, last byte & 0x7F | 0x40).
QByteArray clampX25519(const QByteArray &scalar);
// X25519 of a 32-byte scalar with the base point; empty on a key of the wrong size.
QByteArray x25519PublicKey(const QByteArray &privateKey);
// The 32-byte shared secret; empty on a key of the wrong size or an all-zero result
// (a low-order peer key), which RFC 7748 section 6.1 says to reject.
QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey);

QByteArray ed25519PublicKey(const QByteArray &seed);
// The 64-byte signature of `message`; empty on failure.
QByteArray ed25519Sign(const QByteArray &seed, const QByteArray &message);
// False for a key or signature of the wrong size and for any signature that does not verify.
bool ed25519Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// AES in CBC mode with PKCS#7 padding; the key size (16, 24 or 32 bytes) picks AES-128/192/256.
// Absent on a key or IV of the wrong size and, when decrypting, on a bad length or padding.
std::optional<QByteArray> aesCbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
std::optional<QByteArray> aesCbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher);

// Strict RFC 4648 base64 (standard alphabet, padding required); absent on anything else.
std::optional<QByteArray> fromBase64(QByteArrayView text);
// A 32-byte key given as base64; empty when it is not exactly that.
QByteArray keyFromBase64(const QString &text);

} // namespace zelvo::crypto
