#pragma once
// Base58 with the Bitcoin alphabet: the keys of the secure and box stores and the request key.

#include <QByteArray>
#include <QString>

namespace zelvo {

// Big-endian base58 of the bytes; each leading zero byte becomes one "1"; empty gives "".
QString base58Encode(const QByteArray &bytes);

} // namespace zelvo

namespace Utils {

// Base58 of the text's UTF-8 bytes.
QString base58EncodeString(const QString &text);

} // namespace Utils
