/*
 * Converts between texts and their UTF-8 bytes and base64. Decoding is strict: any malformed byte
 * makes the result absent rather than producing replacement characters.
 */
#include "core/crypto/encoding.h"

#include "core/crypto/crypto.h"

#include <QStringDecoder>

namespace zelvo {

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // With Stateless, each call decodes its buffer alone. With ConvertInitialBom, a leading
    // byte-order mark stays in the text instead of being dropped, which matches what isUtf8
    // accepts.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isUtf8(QByteArrayView bytes) { return bytes.isValidUtf8(); }

} // namespace zelvo

namespace Utils {

QString base64EncodeString(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

std::optional<QString> base64DecodeString(const QString &base64)
{
    // Bad base64 and non-UTF-8 bytes both end as an absent result, so the caller cannot tell the
    // two apart.
    const auto bytes = zelvo::crypto::fromBase64(base64.toLatin1());
    if (!bytes)
        return std::nullopt;
    return zelvo::decodeUtf8(*bytes);
}

} // namespace Utils
