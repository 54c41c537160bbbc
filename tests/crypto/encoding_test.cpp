// Base58, base64 of texts and the random generators.
#include "core/crypto/base58.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"

#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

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
    const QString text = QStringLiteral("{\"a\":\"h\u00e9llo \u4e16\u754c\"}");
    EXPECT_EQ(Utils::base64EncodeString(QStringLiteral("hi?")), QStringLiteral("aGk/"));
    EXPECT_EQ(Utils::base64DecodeString(Utils::base64EncodeString(text)), text);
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
    EXPECT_EQ(Utils::generateRandomCode(5, QStringLiteral("ab")).count(QRegularExpression(QStringLiteral("[ab]"))), 5);
    EXPECT_EQ(Utils::generateRandomCode(0), QString());

    const QString symbols = QString::fromLatin1(Utils::kSymbolAlphabet);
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
    EXPECT_FALSE(zelvo::crypto::uniformIndex(0));
    EXPECT_FALSE(zelvo::crypto::uniformIndex(257));
    EXPECT_EQ(zelvo::crypto::uniformIndex(1), 0);
}

TEST(QrCodeUrl, IsTheAddLinkWithTheCodeUnescaped)
{
    EXPECT_EQ(Utils::generateQrCodeURL(QStringLiteral("ab/c d?")), QStringLiteral("zelvomesh://add/ab/c d?"));
}
