// Known-answer tests of the key, signature and cipher wrappers: RFC 7748 and RFC 8032 vectors,
// and every Wycheproof case for X25519, Ed25519 and AES-CBC/PKCS#7.
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_utils.h"
#include "models/json.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelvo::crypto;

namespace {

// Decodes a hex literal into raw bytes. An empty literal gives an empty array, which is how the
// first RFC 8032 vector passes its empty message.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
// Does the same decoding for a string field of a vector-file case, read through the Json type's
// get<std::string>().
QByteArray hex(const Json &value) { return QByteArray::fromHex(QByteArray::fromStdString(value.get<std::string>())); }

// ZELVO_SECURITY_DATA_DIR must expand to a string literal, because it is joined to "/" inside
// QStringLiteral at compile time.
Json loadVectors(const char *name)
{
    QFile file(QStringLiteral(ZELVO_SECURITY_DATA_DIR "/") + QLatin1String(name));
    // If the file cannot be opened, a default-constructed Json is returned. Every caller asserts
    // is_object() before reading any case.
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(file.readAll().toStdString());
}

// Builds the label attached to a failing case. For example, tcId 5 with comment "x" gives "tcId 5
// (x)".
std::string caseName(const Json &test)
{
    return "tcId " + std::to_string(test["tcId"].get<int>()) + " (" + test["comment"].get<std::string>() + ")";
}

} // namespace

TEST(Rfc7748, ScalarMultiplicationVectors)
{
    // The scalar comes first and the u-coordinate second. Results are compared as hex, and toHex
    // always emits lower-case digits, so the expected literals must be lower-case too.
    EXPECT_EQ(x25519SharedSecret(hex("a54f4c828768a77796d343651b334a1868cc800ff7302462a754596d7106aaec"),
                                 hex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"))
                  .toHex(),
              "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
    EXPECT_EQ(x25519SharedSecret(hex("4b6df7f2b48fa0159d452f79d8d54fc34946dd521528959472f88922eced64ae"),
                                 hex("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"))
                  .toHex(),
              "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");
}

TEST(Rfc7748, IteratedScalarMultiplication)
{
    // k and u start as the same 32 bytes. Each round computes x25519(k, u), then u takes the old k
    // and k takes the result.
    QByteArray k = hex("0900000000000000000000000000000000000000000000000000000000000000");
    QByteArray u = k;
    for (int i = 1; i <= 1000; ++i) {
        const QByteArray next = x25519SharedSecret(k, u);
        // The loop stops at the first round that does not return 32 bytes, for example an empty
        // refusal. That keeps a bad value from being fed into the remaining rounds.
        ASSERT_EQ(next.size(), 32) << "iteration " << i;
        // u must take k before k is overwritten. Otherwise u would just equal next.
        u = k;
        k = next;
        // The first round has its own expected value, so a wrong single step shows up apart from
        // the 1000-round result.
        if (i == 1) {
            EXPECT_EQ(k.toHex(), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
        }
    }
    EXPECT_EQ(k.toHex(), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
}

TEST(Rfc7748, DiffieHellman)
{
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    // Each public key is derived from its private scalar. The shared-secret checks below use these
    // derived keys, so x25519PublicKey and x25519SharedSecret are tested together.
    EXPECT_EQ(x25519PublicKey(alice).toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(x25519PublicKey(bob).toHex(), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char *shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    // Each side combines its own private key with the other's public key. Both results must equal
    // the same secret.
    EXPECT_EQ(x25519SharedSecret(alice, x25519PublicKey(bob)).toHex(), shared);
    EXPECT_EQ(x25519SharedSecret(bob, x25519PublicKey(alice)).toHex(), shared);
}

TEST(Rfc8032, Ed25519Vectors)
{
    struct Vector {
        // Each field holds hex: a 32-byte seed, a 32-byte public key, a message of any length
        // (empty in the first vector) and a 64-byte signature.
        const char *seed, *publicKey, *message, *signature;
    };
    const Vector vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
        {"833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
         "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
         "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.publicKey);
        EXPECT_EQ(ed25519PublicKey(hex(v.seed)).toHex(), v.publicKey);
        // Signing depends only on the seed and the message, so the signature can be compared byte
        // for byte.
        EXPECT_EQ(ed25519Sign(hex(v.seed), hex(v.message)).toHex(), v.signature);
        EXPECT_TRUE(ed25519Verify(hex(v.publicKey), hex(v.message), hex(v.signature)));
        // Appending one byte changes the message while key and signature stay the same, so
        // verification must fail. For the empty vector the message becomes the single byte "x".
        QByteArray tampered = hex(v.message) + "x";
        EXPECT_FALSE(ed25519Verify(hex(v.publicKey), tampered, hex(v.signature)));
    }
}

TEST(Sha256, KnownAnswers)
{
    // hashText returns the digest as a hex QString.
    EXPECT_EQ(Utils::hashText(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Utils::hashText("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // UTF-8 bytes of the text, lower-case digits only.
    EXPECT_EQ(Utils::hashText(QString::fromUtf8("\xc3\xa9")), QString::fromLatin1(sha256("\xc3\xa9").toHex()));
}

// Acceptable cases (twist points, non-canonical and low-order public keys) are held to one
// rule: a case whose shared secret is all zeros must be refused, every other one must give the
// listed secret. The all-zero refusal is the check RFC 7748 section 6.1 asks for.
TEST(Wycheproof, X25519)
{
    const Json vectors = loadVectors("x25519_test.json");
    // This stops the test when the vector file is missing or unreadable.
    ASSERT_TRUE(vectors.is_object());
    int checked = 0;
    for (const auto &group : vectors["testGroups"]) {
        // All cases here are for curve25519.
        ASSERT_EQ(group["curve"], "curve25519");
        for (const auto &test : group["tests"]) {
            const QByteArray expected = hex(test["shared"]);
            const QByteArray shared = x25519SharedSecret(hex(test["private"]), hex(test["public"]));
            const std::string result = test["result"];
            // The wrapper signals a refusal with an empty QByteArray, so every refused case must
            // come back empty.
            if (result == "invalid" || expected == QByteArray(32, '\0'))
                EXPECT_TRUE(shared.isEmpty()) << caseName(test);
            else
                EXPECT_EQ(shared.toHex(), expected.toHex()) << caseName(test) << " " << result;
            // Each case read is counted and compared with numberOfTests. The test fails if the
            // loops read fewer or more cases than the file declares.
            ++checked;
        }
    }
    EXPECT_EQ(checked, vectors["numberOfTests"].get<int>());
}

TEST(Wycheproof, Ed25519Verify)
{
    const Json vectors = loadVectors("ed25519_test.json");
    ASSERT_TRUE(vectors.is_object());
    int checked = 0;
    for (const auto &group : vectors["testGroups"]) {
        // A group holds one public key shared by all of its tests.
        const QByteArray publicKey = hex(group["publicKey"]["pk"]);
        for (const auto &test : group["tests"]) {
            const std::string result = test["result"];
            // Only "valid" and "invalid" cases are expected, because the boolean comparison below
            // has no third outcome.
            ASSERT_NE(result, "acceptable") << caseName(test);
            // Verification must return true exactly for "valid" cases and false for every
            // "invalid" one.
            EXPECT_EQ(ed25519Verify(publicKey, hex(test["msg"]), hex(test["sig"])), result == "valid")
                << caseName(test);
            ++checked;
        }
    }
    EXPECT_EQ(checked, vectors["numberOfTests"].get<int>());
}

TEST(Wycheproof, AesCbcPkcs7)
{
    const Json vectors = loadVectors("aes_cbc_pkcs5_test.json");
    ASSERT_TRUE(vectors.is_object());
    int checked = 0;
    for (const auto &group : vectors["testGroups"]) {
        for (const auto &test : group["tests"]) {
            const QByteArray key = hex(test["key"]);
            const QByteArray iv = hex(test["iv"]);
            const QByteArray msg = hex(test["msg"]);
            const QByteArray ct = hex(test["ct"]);
            const std::string result = test["result"];
            // As with Ed25519, an "acceptable" case stops the test because there is no rule for
            // it.
            ASSERT_NE(result, "acceptable") << caseName(test);
            // Decryption runs for every case. Its result is optional-like, and a missing value
            // marks refusal.
            const auto decrypted = aesCbcDecrypt(key, iv, ct);
            if (result == "valid") {
                // With a fixed key and IV, encryption is deterministic, so msg must encrypt to
                // exactly ct.
                const auto encrypted = aesCbcEncrypt(key, iv, msg);
                // Both results are asserted present before they are dereferenced below.
                ASSERT_TRUE(encrypted && decrypted) << caseName(test);
                EXPECT_EQ(encrypted->toHex(), ct.toHex()) << caseName(test);
                EXPECT_EQ(decrypted->toHex(), msg.toHex()) << caseName(test);
            } else {
                // Every invalid case must be refused in decryption.
                EXPECT_FALSE(decrypted.has_value()) << caseName(test);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, vectors["numberOfTests"].get<int>());
}

TEST(AesText, PasswordIsKeyAndItsFirstSixteenCharactersTheIv)
{
    const QString password = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
    const auto sealed = Utils::aesEncryptText(QStringLiteral("h\u00e9llo"), password);
    ASSERT_TRUE(sealed);
    // Key and IV are taken as the UTF-8 bytes of the whole password and of its first 16
    // characters.
    const auto expected = aesCbcEncrypt(password.toUtf8(), password.left(16).toUtf8(), QStringLiteral("h\u00e9llo").toUtf8());
    EXPECT_EQ(*sealed, QString::fromLatin1(expected->toBase64()));
    EXPECT_EQ(Utils::aesDecryptText(*sealed, password), QStringLiteral("h\u00e9llo"));
}

TEST(AesText, FailuresGiveNone)
{
    const QString password = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
    // The value is dereferenced unchecked. Encryption with this 32-character ASCII password
    // succeeds in the previous test.
    const QString sealed = *Utils::aesEncryptText(QStringLiteral("secret"), password);
    const QString other = QStringLiteral("BBCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
    // A 31-character ASCII password gives a 31-byte key. Both encryption and decryption refuse it.
    EXPECT_FALSE(Utils::aesEncryptText(QStringLiteral("x"), password.left(31)));
    EXPECT_FALSE(Utils::aesDecryptText(sealed, password.left(31)));
    EXPECT_FALSE(Utils::aesDecryptText(sealed, other));           // wrong key: padding fails
    EXPECT_FALSE(Utils::aesDecryptText(sealed.left(10), password)); // bad base64
    EXPECT_FALSE(Utils::aesDecryptText(QStringLiteral("!!!!"), password));
    EXPECT_FALSE(Utils::aesDecryptText(QString(), password));
    // A non-ASCII password has more than 32 UTF-8 bytes.
    EXPECT_FALSE(Utils::aesEncryptText(QStringLiteral("x"), QStringLiteral("\u00e9") + password.mid(1)));
    // Bytes that are not UTF-8.
    const auto notUtf8 = aesCbcEncrypt(password.toUtf8(), password.left(16).toUtf8(), QByteArray("\xff\xfe"));
    // The ciphertext is built directly with the right key and IV, so AES and padding succeed. Only
    // the UTF-8 check can refuse it.
    EXPECT_FALSE(Utils::aesDecryptText(QString::fromLatin1(notUtf8->toBase64()), password));
}
