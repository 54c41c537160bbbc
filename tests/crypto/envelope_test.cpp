// The sealed envelope between a device and a test server: round trips both ways, the request
// key, and what tampering gives (none or failure, the difference the transport relies on).
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zelvo;
using envelope::OpenResult;

namespace {

// One side's keys: an X25519 pair for the shared key and an Ed25519 seed with its public key for
// signing.
struct Party {
    QByteArray x25519Private;
    QByteArray x25519Public;
    QByteArray edSeed;
    QByteArray edPublic;
};

// A device uses its clamped X25519 key as Ed25519 seed; the server has a separate signing key.
Party makeDevice()
{
    // The clamped 32 bytes are both the X25519 private key and the Ed25519 seed, so both of the
    // device's public keys come from one secret.
    const QByteArray priv = crypto::clampX25519(crypto::randomBytes(32));
    return {priv, crypto::x25519PublicKey(priv), priv, crypto::ed25519PublicKey(priv)};
}

Party makeServer()
{
    // The server's X25519 key and signing seed are drawn independently.
    const QByteArray priv = crypto::randomBytes(32);
    const QByteArray seed = crypto::randomBytes(32);
    return {priv, crypto::x25519PublicKey(priv), seed, crypto::ed25519PublicKey(seed)};
}

// Each test gets a fresh device and server; the request mixes a non-ASCII id, a number and a
// nested array so round trips cover more than plain strings.
class Envelope : public ::testing::Test {
protected:
    Party device = makeDevice();
    Party server = makeServer();
    Json request = {{"networkID", "n-1"}, {"deviceID", "d\u00e9vice"}, {"count", 3}, {"flags", {true, false}}};

    // Opens as the device would: its own X25519 private key with the server's X25519 public key
    // for the shared key, and the server's Ed25519 key for the signature.
    OpenResult deviceOpens(const Json &env) const
    {
        return envelope::open(env, device.x25519Private, server.x25519Public, server.edPublic);
    }

    // An envelope from the server whose payload is the given text, encrypted correctly.
    Json serverEnvelopeWithPayload(const QString &payloadText) const
    {
        // Builds the envelope by hand: the server derives the same request key the device will,
        // the payload is encrypted under a fresh password, and that password under the request
        // key. The payload text is taken as given, so tests can put any content inside a correctly
        // encrypted envelope.
        const QString key = *envelope::requestKey(server.x25519Private, device.x25519Public);
        const auto fresh = *envelope::encryptWithFreshPassword(payloadText);
        return {{"password", Utils::aesEncryptText(fresh.password, key)->toStdString()},
                {"payload", fresh.payload.toStdString()}};
    }

    Json serverSigned(const Json &map) const { return *envelope::signMap(map, server.edSeed); }
    // The signed object is dumped to text before encryption, so fields tampered with beforehand
    // reach the device intact.
    Json serverEnvelopeWithSigned(const Json &signedObject) const
    {
        return serverEnvelopeWithPayload(QString::fromStdString(signedObject.dump()));
    }
};

} // namespace

TEST_F(Envelope, RoundTripBothWays)
{
    // A sealed envelope is an object of exactly two members, "password" first.
    const auto sealed = envelope::seal(request, device.x25519Private, device.edSeed, server.x25519Public);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(sealed->is_object());
    EXPECT_EQ(sealed->size(), 2u);
    EXPECT_EQ(sealed->begin().key(), "password");

    const auto atServer = envelope::open(*sealed, server.x25519Private, device.x25519Public, device.edPublic);
    ASSERT_TRUE(atServer.opened()) << atServer.reason.toStdString();
    EXPECT_EQ(atServer.map, request);
    EXPECT_EQ(atServer.map.dump(), request.dump()); // key order survives

    const Json reply = {{"status", "ok"}, {"devices", Json::array()}};
    // The reply goes the other way: signed with the server's seed and sealed to the device's
    // public key.
    const auto back = envelope::seal(reply, server.x25519Private, server.edSeed, device.x25519Public);
    ASSERT_TRUE(back);
    const auto atDevice = deviceOpens(*back);
    ASSERT_TRUE(atDevice.opened()) << atDevice.reason.toStdString();
    EXPECT_EQ(atDevice.map, reply);
}

TEST_F(Envelope, InnerLayersHaveTheWireForm)
{
    const auto sealed = envelope::seal(request, device.x25519Private, device.edSeed, server.x25519Public);
    const QString key = *envelope::requestKey(server.x25519Private, device.x25519Public);
    // Each layer opened by hand: the request key opens the password, the password opens the
    // payload.
    const auto password = Utils::aesDecryptText(QString::fromStdString((*sealed)["password"]), key);
    ASSERT_TRUE(password);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(*password).hasMatch());

    const auto payload = Utils::aesDecryptText(QString::fromStdString((*sealed)["payload"]), *password);
    ASSERT_TRUE(payload);
    const Json signedObject = Json::parse(payload->toStdString());
    ASSERT_EQ(signedObject.size(), 3u);
    // The signed object holds exactly data, dataHash and signature, in that order.
    auto it = signedObject.begin();
    EXPECT_EQ((it++).key(), "data");
    EXPECT_EQ((it++).key(), "dataHash");
    EXPECT_EQ(it.key(), "signature");

    const QString data = QString::fromStdString(signedObject["data"]);
    // data is the base64 of the request's JSON text, and dataHash is Utils::hashText of that
    // base64 text.
    EXPECT_EQ(Utils::base64DecodeString(data), QString::fromStdString(request.dump()));
    EXPECT_EQ(QString::fromStdString(signedObject["dataHash"]), Utils::hashText(data));
    const QByteArray signature = QByteArray::fromBase64(QByteArray::fromStdString(signedObject["signature"]));
    EXPECT_EQ(signature.size(), 64);
    // The signature covers the hexadecimal hash text, not the raw digest.
    EXPECT_TRUE(crypto::ed25519Verify(device.edPublic, Utils::hashText(data).toUtf8(), signature));
}

TEST(RequestKey, IsAlways32Base58Characters)
{
    // Alice and Bob of RFC 7748: the base64 of their secret has a 60-character base58 form.
    const QByteArray alice = QByteArray::fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bobPublic = QByteArray::fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    // A fixed key for fixed inputs ties the derivation to one exact result.
    EXPECT_EQ(envelope::requestKey(alice, bobPublic), QStringLiteral("U8BXaXEqtgHhxTiMUVSZkefK8NtDqrB6"));

    const QRegularExpression base58(QStringLiteral("^[1-9A-HJ-NP-Za-km-z]{32}$"));
    for (int i = 0; i < 50; ++i) {
        const Party a = makeDevice();
        const Party b = makeServer();
        const auto key = envelope::requestKey(a.x25519Private, b.x25519Public);
        ASSERT_TRUE(key);
        EXPECT_TRUE(base58.match(*key).hasMatch()) << key->toStdString();
        // Both orders of the pair must succeed and give the same key.
        EXPECT_EQ(key, envelope::requestKey(b.x25519Private, a.x25519Public));
    }
    EXPECT_FALSE(envelope::requestKey(alice, QByteArray(32, '\0'))); // low-order point
    // A private key of 31 bytes gives no key.
    EXPECT_FALSE(envelope::requestKey(alice.left(31), bobPublic));
}

TEST_F(Envelope, PayloadHoldingTheObjectAsJsonTextOpens)
{
    // dump() makes a JSON string whose content is the signed object's text, so the payload is that
    // object quoted as text and must be parsed twice.
    const Json asText = serverSigned(request).dump();
    const auto result = deviceOpens(serverEnvelopeWithSigned(asText));
    ASSERT_TRUE(result.opened()) << result.reason.toStdString();
    EXPECT_EQ(result.map, request);
}

// Each case must end in isNone() rather than failed(). An upper-cased hash is a hashMismatch, so
// the hash is compared case by case.
TEST_F(Envelope, WhatGivesNone)
{
    Json upperHash = serverSigned(request);
    upperHash["dataHash"] = QString::fromStdString(upperHash["dataHash"]).toUpper().toStdString();
    EXPECT_EQ(envelope::verify(QString::fromStdString(upperHash["data"]), QString::fromStdString(upperHash["dataHash"]),
                               QString::fromStdString(upperHash["signature"]), server.edPublic),
              envelope::Verification::hashMismatch);

    Json noSignature = serverSigned(request);
    noSignature.erase("signature");
    Json nullData = serverSigned(request);
    nullData["data"] = nullptr;

    const auto sealed = envelope::seal(request, server.x25519Private, server.edSeed, device.x25519Public);
    Json otherPeer = *sealed; // sealed for another device: the password does not decrypt
    // The payload stays as sealed for this device; only the password comes from a seal for another
    // one.
    otherPeer["password"] = (*envelope::seal(request, server.x25519Private, server.edSeed,
                                             makeDevice().x25519Public))["password"];

    const struct {
        const char *what;
        Json envelope;
    } cases[] = {
        {"upper-case dataHash", serverEnvelopeWithSigned(upperHash)},
        {"missing signature", serverEnvelopeWithSigned(noSignature)},
        {"null data", serverEnvelopeWithSigned(nullData)},
        {"payload is a list", serverEnvelopeWithPayload(QStringLiteral("[1,2]"))},
        {"password for another device", otherPeer},
    };
    for (const auto &c : cases) {
        const auto result = deviceOpens(c.envelope);
        EXPECT_TRUE(result.isNone()) << c.what << ": " << result.reason.toStdString();
    }
}

TEST_F(Envelope, WhatFails)
{
    Json shortSignature = serverSigned(request);
    // Decoded, cut to 63 bytes and encoded again, so the signature is valid base64 of the wrong
    // length.
    shortSignature["signature"] =
        QByteArray::fromBase64(QByteArray::fromStdString(shortSignature["signature"])).left(63).toBase64().toStdString();
    // Correctly signed, but by a key the device does not expect.
    Json foreignSignature = *envelope::signMap(request, makeServer().edSeed);
    Json notBase64Signature = serverSigned(request);
    notBase64Signature["signature"] = "not base64!";
    Json numberData = serverSigned(request);
    numberData["data"] = 7;
    const Json listData = serverSigned(Json::array({1, 2})); // signed properly, but not a map

    const struct {
        const char *what;
        Json envelope;
    } cases[] = {
        {"signature of 63 bytes", serverEnvelopeWithSigned(shortSignature)},
        {"signature by another key", serverEnvelopeWithSigned(foreignSignature)},
        {"signature not base64", serverEnvelopeWithSigned(notBase64Signature)},
        {"data of the wrong kind", serverEnvelopeWithSigned(numberData)},
        {"data is not a map", serverEnvelopeWithSigned(listData)},
        {"payload is not JSON", serverEnvelopeWithPayload(QStringLiteral("{not json"))},
        {"JSON text holding no JSON", serverEnvelopeWithPayload(QStringLiteral("\"{not json\""))},
        {"envelope is not an object", Json::array()},
        {"envelope without payload", Json{{"password", "x"}}},
        {"payload of the wrong kind", Json{{"password", "x"}, {"payload", 1}}},
    };
    // Every case must end in failed(), not isNone(); the reason is printed with the case name.
    for (const auto &c : cases) {
        const auto result = deviceOpens(c.envelope);
        EXPECT_TRUE(result.failed()) << c.what << ": " << result.reason.toStdString();
    }
}

TEST_F(Envelope, FlippedPayloadByteNeverOpens)
{
    const auto sealed = *envelope::seal(request, server.x25519Private, server.edSeed, device.x25519Public);
    const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromStdString(sealed["payload"]));
    // Flips the lowest bit of every seventh byte of the decoded payload ciphertext, starting with
    // the first; each copy must not open, whether as none or as failure.
    for (qsizetype pos = 0; pos < cipher.size(); pos += 7) {
        QByteArray flipped = cipher;
        flipped[pos] = char(flipped[pos] ^ 0x01);
        Json tampered = sealed;
        tampered["payload"] = flipped.toBase64().toStdString();
        const auto result = deviceOpens(tampered);
        EXPECT_FALSE(result.opened()) << "byte " << pos;
    }
    // The untouched envelope still opens, so the refusals above come from the flipped bits alone.
    EXPECT_TRUE(deviceOpens(sealed).opened());
}

TEST_F(Envelope, FreshPasswordPerSeal)
{
    const auto a = *envelope::seal(request, device.x25519Private, device.edSeed, server.x25519Public);
    const auto b = *envelope::seal(request, device.x25519Private, device.edSeed, server.x25519Public);
    // Two seals of the same request differ in both fields, so each seal draws its own password.
    EXPECT_NE(a["password"], b["password"]);
    EXPECT_NE(a["payload"], b["payload"]);
    // An all-zero peer key or an empty signing seed makes seal give nothing.
    EXPECT_FALSE(envelope::seal(request, device.x25519Private, device.edSeed, QByteArray(32, '\0')));
    EXPECT_FALSE(envelope::seal(request, device.x25519Private, QByteArray(), server.x25519Public));
}

namespace {

// `depth` arrays, one inside the other, under the key "deep".
QString nestedMapText(int depth)
{
    // Depth 2 gives {"deep":[[]]}: two levels of arrays inside the map's own level.
    return QStringLiteral("{\"deep\":") + QString(depth, '[') + QString(depth, ']') + QStringLiteral("}");
}

} // namespace

TEST_F(Envelope, MapsNestedBeyondTheLimitFailWhileReadingAndThoseWithinOpen)
{
    const auto sealedText = [this](const QString &text) {
        // sealText seals raw text, so texts too deep to build as Json can still be sent.
        return *envelope::sealText(text, server.x25519Private, server.edSeed, device.x25519Public);
    };
    // The map itself is one level, so the arrays may take all but one.
    const auto within = deviceOpens(sealedText(nestedMapText(json::kMaxDepth - 1)));
    ASSERT_TRUE(within.opened()) << within.reason.toStdString();
    EXPECT_TRUE(within.map["deep"].is_array());
    // kMaxDepth arrays plus the map go one level past the limit; 50000 is far past it and must
    // fail the same way.
    for (const int depth : {json::kMaxDepth, 50000}) {
        const auto deep = deviceOpens(sealedText(nestedMapText(depth)));
        EXPECT_TRUE(deep.failed()) << depth << ": " << deep.reason.toStdString();
    }
    // The signed object's own text is read with the same limit.
    const QString deepSigned = QStringLiteral("{\"x\":") + QString(50000, '[') + QString(50000, ']') + "}";
    // Here the payload itself is too deep, before any signature is checked.
    EXPECT_TRUE(deviceOpens(serverEnvelopeWithPayload(deepSigned)).failed());
}

TEST(JsonDepth, TextsNestedDeeperThanTheLimitAreRefusedAndOthersRead)
{
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    // Exactly kMaxDepth levels of arrays are read and dump back to the same text.
    EXPECT_EQ(json::parse(nested(json::kMaxDepth, '[', ']')).dump(), nested(json::kMaxDepth, '[', ']'));
    std::string objects = "1";
    for (int i = 0; i < json::kMaxDepth; ++i)
        objects = "{\"k\":" + objects + "}";
    // kMaxDepth objects around a number are read as well.
    EXPECT_FALSE(json::parse(objects).is_discarded());
    // One level more, 50000 levels and cut-off texts all give a discarded value, so discarded
    // stands for any unreadable text.
    for (const std::string &text : {nested(json::kMaxDepth + 1, '[', ']'), "{\"k\":" + objects + "}",
                                    nested(50000, '[', ']'), std::string("[1,2"), std::string("[[1],{\"a\":")})
        EXPECT_TRUE(json::parse(text).is_discarded()) << text.substr(0, 40);
    // An ordinary text reads to the expected tree.
    EXPECT_EQ(json::parse(R"({"a":[1,{"b":null}],"c":"x"})"), (Json{{"a", {1, {{"b", nullptr}}}}, {"c", "x"}}));
}
