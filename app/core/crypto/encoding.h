#pragma once
// Base64 (RFC 4648, standard alphabet, with padding) of texts, and strict UTF-8 decoding.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelvo {

// The bytes as text when they are valid UTF-8; absent otherwise.
std::optional<QString> decodeUtf8(const QByteArray &bytes);
// The same check without making the text (a byte-order mark is kept by both).
bool isUtf8(QByteArrayView bytes);

} // namespace zelvo

namespace Utils {

// Base64 of the text's UTF-8 bytes.
QString base64EncodeString(const QString &text);
// The text whose UTF-8 bytes the base64 stands for; absent on bad base64 or bytes that are
// not UTF-8.
std::optional<QString> base64DecodeString(const QString &base64);

} // namespace Utils
