/*
 * Wraps the crypto primitives for text. Each AES function first turns the password into a key and
 * an IV through aesParams, and gives up unless both have exactly the sizes the primitives require.
 * Ciphertext travels as base64 held in a Latin-1 QString. aesDecryptText goes through
 * aesDecryptBytes, which logs the reason for each failed decryption under its own logging
 * category. Every random generator funnels into generateRandomCode, which maps secure uniform
 * indices onto the allowed characters.
 */
#include "core/crypto/crypto_utils.h"

#include "core/crypto/crypto.h"
#include "core/crypto/encoding.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCryptoText, "zelvo.crypto")

namespace Utils {

namespace {

struct AesParams {
    QByteArray key;
    QByteArray iv;
};

std::optional<AesParams> aesParams(const QString &password)
{
    // The key is the password's whole UTF-8 encoding and the IV the encoding of its first 16
    // QChars. A 32-character ASCII password gives 32 and 16 bytes. One non-ASCII character makes
    // the key longer than kKeySize, so such a password is refused even though it has 32
    // characters.
    AesParams p{password.toUtf8(), password.left(16).toUtf8()};
    if (p.key.size() != zelvo::crypto::kKeySize || p.iv.size() != zelvo::crypto::kAesBlockSize)
        return std::nullopt;
    return p;
}

void logDecryptFailure(const char *reason)
{
    qCDebug(lcCryptoText).noquote() << QStringLiteral("Failed to decrypt text: ") + QLatin1String(reason);
}

} // namespace

QString hashText(const QString &text)
{
    return QString::fromLatin1(zelvo::crypto::sha256(text.toUtf8()).toHex());
}

std::optional<QString> aesEncryptText(const QString &plainText, const QString &password)
{
    const auto p = aesParams(password);
    if (!p)
        return std::nullopt;
    // A failure inside the primitive gives no log line here, unlike the decrypting path.
    const auto cipher = zelvo::crypto::aesCbcEncrypt(p->key, p->iv, plainText.toUtf8());
    if (!cipher)
        return std::nullopt;
    return QString::fromLatin1(cipher->toBase64());
}

std::optional<QByteArray> aesDecryptBytes(QByteArrayView base64Text, const QString &password)
{
    const auto p = aesParams(password);
    if (!p) {
        logDecryptFailure("the password is not 32 bytes");
        return std::nullopt;
    }
    const auto cipher = zelvo::crypto::fromBase64(base64Text);
    if (!cipher) {
        logDecryptFailure("invalid base64");
        return std::nullopt;
    }
    auto plain = zelvo::crypto::aesCbcDecrypt(p->key, p->iv, *cipher);
    if (!plain) {
        logDecryptFailure("bad key or padding");
        return std::nullopt;
    }
    // Checked even when only bytes are wanted, so both decrypting entry points refuse plaintext
    // that is not text.
    if (!zelvo::isUtf8(*plain)) {
        logDecryptFailure("not UTF-8");
        return std::nullopt;
    }
    return plain;
}

std::optional<QString> aesDecryptText(const QString &base64Text, const QString &password)
{
    // Valid base64 is ASCII, so the Latin-1 conversion keeps every character a valid input can
    // contain.
    const auto bytes = aesDecryptBytes(base64Text.toLatin1(), password);
    if (!bytes)
        return std::nullopt;
    return zelvo::decodeUtf8(*bytes);
}

QString generateRandomCode(int count, const QString &allowedChars)
{
    // The 256 limit keeps every index inside what uniformIndices is asked to draw. A count of 0,
    // an empty alphabet or a failed random source all give an empty string, which is what callers
    // test for.
    if (count <= 0 || allowedChars.isEmpty() || allowedChars.size() > 256)
        return {};
    const auto indices = zelvo::crypto::uniformIndices(int(allowedChars.size()), count);
    if (!indices)
        return {};
    QString out;
    out.reserve(count);
    for (int i : *indices)
        out.append(allowedChars.at(i));
    return out;
}

QString generateRandomCodeWithSymbols()
{
    return generateRandomCode(kPasswordLength, QString::fromLatin1(kSymbolAlphabet));
}

QString generateSecureRandomString()
{
    const QString code = generateRandomCode(12);
    if (code.isEmpty())
        return {};
    // Example: the code "ABCDEFGHIJKL" becomes "ABCD-EFGH-IJKL".
    return code.mid(0, 4) + QLatin1Char('-') + code.mid(4, 4) + QLatin1Char('-') + code.mid(8, 4);
}

QString generateQrCodeURL(const QString &code) { return QStringLiteral("zelvomesh://add/") + code; }

} // namespace Utils
