#pragma once
// Text-level crypto helpers shared by the stores, the envelope and the screens: SHA-256 in
// hexadecimal, AES text encryption under a 32-character password, and the random generators.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Utils {

// The alphabet of passwords, device ids and most random codes.
inline constexpr char kRandomCodeAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr char kSymbolAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#%^&*()_+{}|:<>?[]";
inline constexpr int kPasswordLength = 32;

// 64 lower-case hexadecimal digits of the SHA-256 of the text's UTF-8 bytes.
QString hashText(const QString &text);

// AES-256-CBC/PKCS#7 of the text's UTF-8 bytes, as base64. The key is the password's UTF-8
// bytes (exactly 32) and the IV those of its first 16 characters. Absent on any failure.
std::optional<QString> aesEncryptText(const QString &plainText, const QString &password);
// The reverse; absent on bad base64, a wrong password, bad padding or a result that is not UTF-8.
std::optional<QString> aesDecryptText(const QString &base64Text, const QString &password);
// The same as UTF-8 bytes, without making the text: large replies are opened this way.
std::optional<QByteArray> aesDecryptBytes(QByteArrayView base64Text, const QString &password);

// `count` characters, each drawn uniformly from `allowedChars` (at most 256 characters) with
// the secure random source; empty when the source fails.
QString generateRandomCode(int count, const QString &allowedChars = QString::fromLatin1(kRandomCodeAlphabet));
// 32 characters from the symbol alphabet.
QString generateRandomCodeWithSymbols();
// Twelve characters of the 62-character alphabet as three groups of four joined by "-".
QString generateSecureRandomString();
// The add-device link of a pairing code, nothing escaped.
QString generateQrCodeURL(const QString &code);

} // namespace Utils
