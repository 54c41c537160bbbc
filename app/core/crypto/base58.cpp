/*
 * Encodes bytes as base 58. Each leading zero byte becomes one '1', and the rest is read as a
 * big-endian number. The Utils wrapper encodes a string's UTF-8 bytes.
 */
#include "core/crypto/base58.h"

#include <vector>

namespace zelvo {

namespace {
constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
}

QString base58Encode(const QByteArray &bytes)
{
    qsizetype zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0)
        ++zeros;

    // Base-58 digits of the number, least significant first.
    std::vector<unsigned char> digits;
    // 138/100 is just above log(256)/log(58), about 1.37 digits per byte.
    digits.reserve(size_t(bytes.size()) * 138 / 100 + 1);
    for (qsizetype i = zeros; i < bytes.size(); ++i) {
        // Multiplies the number so far by 256 and adds this byte, carrying through the digits.
        // Example: bytes 01 00 give digits [1], then 256 = 4*58 + 24, giving [24, 4] and the text
        // "5R".
        unsigned int carry = static_cast<unsigned char>(bytes[i]);
        for (auto &d : digits) {
            carry += unsigned(d) << 8;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back(static_cast<unsigned char>(carry % 58));
            carry /= 58;
        }
    }

    QString out;
    out.reserve(zeros + qsizetype(digits.size()));
    // An all-zero input gives only '1's; an empty input gives an empty string.
    out.append(QString(zeros, QLatin1Char('1')));
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        out.append(QLatin1Char(kAlphabet[*it]));
    return out;
}

} // namespace zelvo

namespace Utils {

QString base58EncodeString(const QString &text) { return zelvo::base58Encode(text.toUtf8()); }

} // namespace Utils
