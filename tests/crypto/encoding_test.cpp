// Base58, base64 of texts and the random generators.
#include "core/crypto/base58.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"

#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Each leading zero byte becomes one leading '1' on its own, and an empty input gives an empty
// text.
TEST(Base58, KnownValuesAndLeadingZeros)
{
    const struct {
        QByteArray input;
        const char *expected;
    } cases[] = {
        {QByteArray(), ""},
        {QByteArray(1, '\0'), "1"},
        {QByteArray(3, '\0'), "111"},
        {QByteArray("\0\0abc", 5), "11ZiCa"},
        {QByteArray("hello world"), "StV1DL6CwTryKyV"},
        {QByteArray("\x00\xff", 2), "15Q"},
        {QByteArray("\x3a", 1), "21"}, // 58
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelvo::base58Encode(c.input), QLatin1String(c.expected)) << c.input.toHex().toStdString();
    EXPECT_EQ(Utils::base58EncodeString(QString()), QString());
    EXPECT_EQ(Utils::base58EncodeString(QStringLiteral("deviceKey")), QStringLiteral("2H7uP8sxWEoyS"));
}

TEST(Base64Text, RoundTripAndStrictDecoding)
{
    // Non-ASCII characters, some beyond Latin-1, so the round trip covers multi-byte UTF-8.
    const QString text = QStringLiteral("{\"a\":\"h\u00e9llo \u4e16\u754c\"}");
    EXPECT_EQ(Utils::base64EncodeString(QStringLiteral("hi?")), QStringLiteral("aGk/"));
    EXPECT_EQ(Utils::base64DecodeString(Utils::base64EncodeString(text)), text);
    // An empty text decodes to an empty text, not to a refusal.
    EXPECT_EQ(Utils::base64DecodeString(QString()), QString());
    EXPECT_FALSE(Utils::base64DecodeString(QStringLiteral("aGk")));   // no padding
    EXPECT_FALSE(Utils::base64DecodeString(QStringLiteral("aG=k")));  // padding inside
    EXPECT_FALSE(Utils::base64DecodeString(QStringLiteral("aGk_")));  // URL alphabet
    EXPECT_FALSE(Utils::base64DecodeString(QStringLiteral("//79")));  // bytes that are not UTF-8
}

TEST(RandomCodes, LengthsAndAlphabets)
{
    const QRegularExpression alnum(QStringLiteral("^[A-Za-z0-9]*$"));
    const QString code = Utils::generateRandomCode(48);
    EXPECT_EQ(code.size(), 48);
    EXPECT_TRUE(alnum.match(code).hasMatch());
    // With the alphabet "ab", five matches in five characters means no character came from outside
    // it.
    EXPECT_EQ(Utils::generateRandomCode(5, QStringLiteral("ab")).count(QRegularExpression(QStringLiteral("[ab]"))), 5);
    EXPECT_EQ(Utils::generateRandomCode(0), QString());

    const QString symbols = QString::fromLatin1(Utils::kSymbolAlphabet);
    // The symbol alphabet is pinned at 82 characters; each of 20 draws must be 32 characters taken
    // only from it.
    EXPECT_EQ(symbols.size(), 82);
    for (int i = 0; i < 20; ++i) {
        const QString withSymbols = Utils::generateRandomCodeWithSymbols();
        ASSERT_EQ(withSymbols.size(), 32);
        for (QChar c : withSymbols)
            EXPECT_TRUE(symbols.contains(c)) << withSymbols.toStdString();
    }

    const QRegularExpression grouped(QStringLiteral("^[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}$"));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(grouped.match(Utils::generateSecureRandomString()).hasMatch());

    EXPECT_NE(Utils::generateRandomCode(32), Utils::generateRandomCode(32));
}

// 62 does not divide 256: taking a byte modulo 62 would make the first eight characters a
// quarter more likely than the rest. The counts must all stay near the mean.
TEST(RandomCodes, DrawsAreUniform)
{
    // 5000 draws per character with a ±10% band (4500 to 5500). Since 256 = 4 * 62 + 8, a plain
    // byte modulo 62 would give the first eight characters five chances in 256 instead of four,
    // about 6250 each, well outside the band.
    const QString alphabet = QString::fromLatin1(Utils::kRandomCodeAlphabet);
    const int perCharacter = 5000;
    const QString draws = Utils::generateRandomCode(perCharacter * int(alphabet.size()));
    QHash<QChar, int> counts;
    for (QChar c : draws)
        ++counts[c];
    ASSERT_EQ(counts.size(), alphabet.size());
    for (QChar c : alphabet) {
        EXPECT_GT(counts[c], perCharacter * 0.9) << QString(c).toStdString();
        EXPECT_LT(counts[c], perCharacter * 1.1) << QString(c).toStdString();
    }
    // A bound of 0 and a bound of 257 are refused; a bound of 1 can only give 0.
    EXPECT_FALSE(zelvo::crypto::uniformIndex(0));
    EXPECT_FALSE(zelvo::crypto::uniformIndex(257));
    EXPECT_EQ(zelvo::crypto::uniformIndex(1), 0);
}

// '/', ' ' and '?' pass through without percent-encoding.
TEST(QrCodeUrl, IsTheAddLinkWithTheCodeUnescaped)
{
    EXPECT_EQ(Utils::generateQrCodeURL(QStringLiteral("ab/c d?")), QStringLiteral("zelvomesh://add/ab/c d?"));
}

namespace {

// Strict base64 as the rules say it: length a multiple of four, the standard alphabet, "=" only
// in the last two places; the decoding itself Qt's.
std::optional<QByteArray> referenceBase64(const QByteArray &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    static const QRegularExpression strict(QStringLiteral("^[A-Za-z0-9+/]*(|[A-Za-z0-9+/]=|==)$"));
    // fromLatin1 turns each byte into one character, so a high byte or a NUL reaches the pattern
    // and fails it.
    if (!strict.match(QString::fromLatin1(text)).hasMatch() || text.contains("==="))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

TEST(Base64Bytes, DecodesAndRefusesExactlyAsTheStrictRulesSay)
{
    // Hand-picked texts: each padding form, misplaced '=', wrong lengths, whitespace, the URL
    // alphabet, a high byte, an embedded NUL and two joined blocks.
    QList<QByteArray> texts{"", "QQ==", "QUI=", "QUJD", "QUJDRA==", "AB==", "ABC=", "A===", "====", "=QUJ", "QU=J",
                            "QUJ", "QUJDR", "QU JD", "QUJD\n", "QUJ-", "QUJ_", "QUJ\xff", QByteArray("QU\0D", 4),
                            "QUJDRA=A", "QUJD====", "////", "++++", "+/+/+/==", "QUJDRA==QUJD"};
    // Every length of base64 of random bytes, then each one with one character changed.
    for (int n = 0; n < 70; ++n) {
        // Lengths 0 to 69 cover every remainder modulo 3, so every padding form appears.
        const QByteArray encoded = zelvo::crypto::randomBytes(n).toBase64();
        texts << encoded;
        if (!encoded.isEmpty()) {
            QByteArray damaged = encoded;
            // Position and replacement both follow n; a replacement equal to the old character
            // leaves valid text, which both decoders must then accept alike.
            damaged[n % encoded.size()] = "=*A/\x80"[n % 5];
            texts << damaged;
        }
    }
    for (const QByteArray &text : texts) {
        const auto fast = zelvo::crypto::fromBase64(text);
        const auto reference = referenceBase64(text);
        EXPECT_EQ(fast.has_value(), reference.has_value()) << text.toStdString();
        if (fast && reference)
            EXPECT_EQ(*fast, *reference) << text.toStdString();
    }
}

TEST(Utf8Bytes, AcceptsWhatTheTextDecoderAccepts)
{
    // The table holds sequences on both sides of the line; the test fixes no verdict per case,
    // only that isUtf8 and decodeUtf8 agree.
    const QByteArray texts[] = {"", "plain", "\xc3\xa9t\xc3\xa9", "\xf0\x9f\x98\x80", "\xef\xbb\xbf{}", "\xef\xbb\xbf",
                                "a\xef\xbb\xbf", "\xef\xbb\xbf\xef\xbb\xbfx", "\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80",
                                "\xf4\x90\x80\x80", "\xef\xbf\xbe", QByteArray("a\0b", 3), "\xe2\x82"};
    for (const QByteArray &bytes : texts) {
        EXPECT_EQ(zelvo::isUtf8(bytes), zelvo::decodeUtf8(bytes).has_value()) << bytes.toHex().toStdString();
    }
}
