// This device's keys, id and record, the device AES password, the anonymous account, and
// sealing for and opening from a test server with the device's stored keys.
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/base/settings.h"
#include "core/crypto/crypto.h"
#include "core/security/crypto_device.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "security/store_fixture.h"
#include "support/loaded_library.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSysInfo>

using namespace zelvo;
using zelvo::test::runTask;

namespace {

// Decodes a base64 key field to raw bytes, so stored fields can be compared with keys from the
// crypto helpers.
QByteArray b64(const QString &text) { return crypto::keyFromBase64(text); }

// Why loading this device's record failed; "" when it loaded.
QString loadThisDeviceError()
{
    // runTask drives the async load to completion; a runtime_error it throws is turned into its
    // message.
    try {
        runTask(Device::loadThisDeviceAsync());
    } catch (const std::runtime_error &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Tests that share one server key pair for the whole suite on top of StoreTest's secure-store
// setup.
class IdentityTest : public zelvo::test::StoreTest {
protected:
    // The test server's keys, published to the client through the settings.
    static inline QByteArray serverPrivate;
    static inline QByteArray serverSeed;

    // Makes a random 32-byte X25519 private key and Ed25519 seed, and publishes their public keys
    // in base64 through environment variables. reloadSettings then makes the client read them,
    // which must happen before any test seals or verifies.
    static void SetUpTestSuite()
    {
        serverPrivate = crypto::randomBytes(32);
        serverSeed = crypto::randomBytes(32);
        qputenv("ZELVOMESH_SERVER_X25519_PUBLIC_KEY", crypto::x25519PublicKey(serverPrivate).toBase64());
        qputenv("ZELVOMESH_SERVER_ED25519_PUBLIC_KEY", crypto::ed25519PublicKey(serverSeed).toBase64());
        reloadSettings();
    }

    // Seals as the server, with its private key and signing seed, to the device's X25519 public
    // key; the dereference assumes the seal succeeded.
    static Json serverSeals(const Json &map, const CurveKeyModel &device)
    {
        return *envelope::seal(map, serverPrivate, serverSeed, b64(device.wgPubKey));
    }

    // Switches the shared store to FailingProtection so that its writes fail; allowWrites restores
    // user-data protection, and tests pair the two calls.
    static void failWrites() { SecureStore::shared().setProtection(std::make_unique<zelvo::test::FailingProtection>()); }
    static void allowWrites() { SecureStore::shared().setProtection(platform::makeUserDataProtection()); }
};

} // namespace

TEST(DeviceKeys, ClampedPrivateKeyAndBothPublicKeysFromOneSeed)
{
    // Alice of RFC 7748: the public key is the same for the seed and for its clamped form.
    const QByteArray alice = QByteArray::fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const auto keys = curveKeysFromSeed(alice);
    ASSERT_TRUE(keys);
    EXPECT_EQ(b64(keys->wgPubKey).toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(b64(keys->privateKey), crypto::clampX25519(alice));
    EXPECT_EQ(b64(keys->edPubKey), crypto::ed25519PublicKey(crypto::clampX25519(alice)));
    // 32 bytes in base64 take 44 characters with padding.
    EXPECT_EQ(keys->privateKey.size(), 44);

    // X25519 clamping clears the low three bits of the first byte, clears the top bit of the last
    // byte and sets its second-highest bit. So 0xff gives 0xf8 and 0x7f, 0x00 gives 0x00 and 0x40,
    // and 0x87 gives 0x80 and 0x47, while the middle 30 bytes stay as they were.
    const struct {
        char fill;
        unsigned char first, last;
    } clamping[] = {{'\xff', 0xf8, 0x7f}, {'\0', 0x00, 0x40}, {'\x87', 0x80, 0x47}};
    for (const auto &c : clamping) {
        const QByteArray priv = b64(curveKeysFromSeed(QByteArray(32, c.fill))->privateKey);
        EXPECT_EQ(static_cast<unsigned char>(priv.front()), c.first);
        EXPECT_EQ(static_cast<unsigned char>(priv.back()), c.last);
        EXPECT_EQ(priv.mid(1, 30), QByteArray(30, c.fill));
    }
    // A 31-byte seed gives no keys.
    EXPECT_FALSE(curveKeysFromSeed(QByteArray(31, 'x')));

    const auto fresh = Utils::generateUserCurveKeys();
    ASSERT_TRUE(fresh);
    const QByteArray priv = b64(fresh->privateKey);
    // Fresh keys are already clamped, and two calls give different private keys.
    EXPECT_EQ(crypto::clampX25519(priv), priv);
    EXPECT_EQ(b64(fresh->wgPubKey), crypto::x25519PublicKey(priv));
    EXPECT_NE(fresh->privateKey, Utils::generateUserCurveKeys()->privateKey);
}

TEST_F(IdentityTest, KeyPairIsStoredAndCachedOnlyAfterASuccessfulWrite)
{
    EXPECT_FALSE(Utils::getUserCurveKeys());
    failWrites();
    // With writes failing, the keys are still returned but neither cached nor stored, so a later
    // read finds nothing.
    const auto unsaved = Utils::generateAndSaveCurveKeys();
    ASSERT_TRUE(unsaved);
    EXPECT_FALSE(AppState::curveKeysCache);
    EXPECT_FALSE(Utils::getUserCurveKeys());
    allowWrites();

    const auto keys = Utils::generateAndSaveCurveKeys();
    EXPECT_EQ(AppState::curveKeysCache, keys);
    const auto stored = Utils::getFromSecureStore("userCurveKeys");
    ASSERT_TRUE(stored);
    // The stored form is base64 of the JSON dump of the keys.
    EXPECT_EQ(Utils::base64DecodeString(*stored), QString::fromStdString(keys->toJson().dump()));
    AppState::curveKeysCache.reset(); // a restart
    EXPECT_EQ(Utils::getUserCurveKeys()->toJson(), keys->toJson());
}

TEST_F(IdentityTest, DamagedKeyPairFailsTheReadAndIsReplacedByNewKeys)
{
    // The three damaged values are not base64, truncated JSON, and JSON with a wrong field type.
    // Each makes the read throw, sealing give nothing and opening report a failure, until new keys
    // are generated and saved.
    for (const QString &damaged : {QStringLiteral("***"), Utils::base64EncodeString("{"), Utils::base64EncodeString("{\"privateKey\":1}")}) {
        ASSERT_TRUE(Utils::saveToSecureStore("userCurveKeys", damaged));
        AppState::curveKeysCache.reset();
        EXPECT_THROW(Utils::getUserCurveKeys(), std::exception);
        EXPECT_FALSE(Utils::createEncryptedObjectFromMap(Json{{"a", 1}}));
        EXPECT_TRUE(Utils::decryptEncryptedObjectToMap(EncryptedObject()).failed());
    }
    Utils::generateAndSaveUserKeys();
    EXPECT_TRUE(Utils::getUserCurveKeys());
    EXPECT_TRUE(Utils::getFromSecureStore("aesUserPassword"));
}

TEST_F(IdentityTest, DeviceAesPasswordIsMadeOnceAndKept)
{
    failWrites();
    // An unsaved password still has 32 characters but is not cached, so the next call after writes
    // return makes and stores one.
    const QString unsaved = Utils::getDeviceAESPassword();
    EXPECT_EQ(unsaved.size(), 32);
    EXPECT_FALSE(AppState::deviceAESPasswordCache);
    allowWrites();

    const QString password = Utils::getDeviceAESPassword();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{32}$").match(password).hasMatch());
    EXPECT_EQ(AppState::deviceAESPasswordCache, password);
    EXPECT_EQ(Utils::getDeviceAESPassword(), password);
    AppState::resetAllFields(); // a restart
    // After a full reset the password is read back from the store under aesUserPassword.
    EXPECT_EQ(Utils::getDeviceAESPassword(), password);
    EXPECT_EQ(Utils::getFromSecureStore("aesUserPassword"), password);
}

TEST_F(IdentityTest, DeviceIdIsMadeOnceAndFollowsTheCachedRecord)
{
    // A device id is 32 alphanumerics, stored under deviceKey and returned unchanged on later
    // calls.
    const QString id = Utils::getDeviceID();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{32}$").match(id).hasMatch());
    EXPECT_EQ(Utils::getDeviceID(), id);
    EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), id);

    auto network = std::make_shared<ZelvoNetworkModel>();
    network->deviceID = "old";
    // A current network record with another id is overwritten with the stored id.
    AppState::userCurrentNetwork = network;
    EXPECT_EQ(Utils::getDeviceID(), id);
    EXPECT_EQ(network->deviceID, id);

    // Once this device's record is set, its id is returned instead of the stored one.
    AppState::thisDevice = std::make_shared<Device>();
    AppState::thisDevice->deviceID = "from-record";
    EXPECT_EQ(Utils::getDeviceID(), "from-record");
}

TEST_F(IdentityTest, UnsavedDeviceIdStaysTheSameAndIsStoredOnceWritesWork)
{
    failWrites();
    // The unsaved id stays the same across calls and is written to the store once writes work.
    const QString id = Utils::getDeviceID();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(Utils::getDeviceID(), id);
    EXPECT_FALSE(Utils::getFromSecureStore("deviceKey"));
    allowWrites();
    EXPECT_EQ(Utils::getDeviceID(), id);
    EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), id);
}

TEST_F(IdentityTest, ThisDeviceNeedsKeysAndIsCached)
{
    // Loading fails without curve keys, and nothing is cached.
    EXPECT_EQ(loadThisDeviceError(), "Curve keys not found");
    EXPECT_FALSE(AppState::thisDevice);
    const auto keys = Utils::generateAndSaveCurveKeys();
    const auto device = runTask(Device::loadThisDeviceAsync());
    ASSERT_TRUE(device);
    // A second load returns the same cached pointer.
    EXPECT_EQ(runTask(Device::loadThisDeviceAsync()), device);
    EXPECT_EQ(AppState::thisDevice, device);
    EXPECT_EQ(device->deviceID, Utils::getFromSecureStore("deviceKey"));
    EXPECT_EQ(device->edPubKey, keys->edPubKey);
    EXPECT_EQ(device->wgPubKey, keys->wgPubKey);

    const QString host = QSysInfo::machineHostName();
    const Json expectedInfo = {{"name", "Windows"},
                               {"model", ("windows - " + (host.isEmpty() ? QStringLiteral("Unknown") : host)).toStdString()}};
    Json json = device->toJson();
    EXPECT_EQ(json["deviceInfo"], expectedInfo);
    for (const char *flag : {"isUser", "broadcastedAsExitNode", "isVPN", "isNetworkAdmin"})
        EXPECT_EQ(json[flag], false) << flag;
    for (const char *empty : {"nickname", "ipDevice", "cert", "exitNode", "vmID", "vmRegion", "wgConfig", "groupIDs"})
        EXPECT_TRUE(json[empty].is_null()) << empty;
}

TEST_F(IdentityTest, HandshakeFlag)
{
    EXPECT_FALSE(Utils::getHandShakeMade());
    ASSERT_TRUE(Utils::saveToSecureStore("handShakeMadeKey", "True"));
    // A stored "True" is not read as made, so only the value saveHandShakeMade writes counts.
    EXPECT_FALSE(Utils::getHandShakeMade());
    EXPECT_TRUE(Utils::saveHandShakeMade());
    EXPECT_TRUE(Utils::getHandShakeMade());
    failWrites();
    Utils::deleteFromSecureStore("handShakeMadeKey");
    // After deleting the flag with writes failing, saving answers false.
    EXPECT_FALSE(Utils::saveHandShakeMade());
}

TEST_F(IdentityTest, AnonymousAccount)
{
    // The user id is the hex SHA-256 of email, "|||" and password joined.
    EXPECT_EQ(AuthService::createUserIDFromEmailAndPassword("E", "P"),
              QString::fromLatin1(crypto::sha256("E|||P").toHex()));

    // The first check creates an anonymous account: 48 alphanumerics at the mail domain, a
    // 32-character password, and an id of 64 lowercase hex digits.
    AuthService::checkAuthentication();
    ASSERT_TRUE(AppState::userID);
    const QString email = *Utils::getFromSecureStore("userEmail");
    const QString password = *Utils::getFromSecureStore("userPassword");
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{48}@" + QRegularExpression::escape(settings().mailDomain) + "$")
                    .match(email)
                    .hasMatch())
        << email.toStdString();
    EXPECT_EQ(password.size(), 32);
    EXPECT_EQ(*AppState::userID, AuthService::createUserIDFromEmailAndPassword(email, password));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(*AppState::userID).hasMatch());

    const QString userID = *AppState::userID;
    AppState::userID.reset(); // a restart logs in with the saved account
    AuthService::checkAuthentication();
    EXPECT_EQ(AppState::userID, userID);

    // Clearing removes both the id and the stored email, so the next check makes a new account
    // with another id.
    AuthService::clearEmailAndPassword();
    EXPECT_FALSE(AppState::userID);
    EXPECT_FALSE(Utils::getFromSecureStore("userEmail"));
    AuthService::checkAuthentication();
    EXPECT_NE(AppState::userID, userID);
}

namespace {

using AccountAtStart = zelvo::test::StoreTest;

} // namespace

// The start-up loads the saved account before its first frame; the id, a digest, is made when
// first read, and only then is libcrypto loaded.
TEST_F(AccountAtStart, TheSavedAccountsIdIsMadeWhenFirstRead)
{
    // The test watches libcrypto being loaded lazily, so it cannot run once the library is already
    // in the process.
    if (libraryLoaded("libcrypto.so.3"))
        GTEST_SKIP() << "libcrypto was loaded before the test";
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "E"));
    ASSERT_TRUE(Utils::saveToSecureStore("userPassword", "P"));
    AuthService::checkAuthentication();
    // The id is set but not yet derived; the comparison below reads it, and only that read loads
    // libcrypto.
    EXPECT_TRUE(AppState::userID.isSet());
    EXPECT_FALSE(libraryLoaded("libcrypto.so.3"));
    EXPECT_EQ(AppState::userID, QStringLiteral("cee156b21ee81a68246ac1be865c97cb44cc5871aa0e6ed698a09d5a09a0bffb"));
    EXPECT_TRUE(libraryLoaded("libcrypto.so.3"));
}

// Run by the test below in a process whose libcrypto cannot be loaded: the saved account's id
// cannot be derived, and the account stays for a later start that can.
TEST_F(AccountAtStart, TheSavedAccountStaysWhenLibcryptoCannotBeLoaded)
{
    // Runs only in the child process started below, which sets this variable.
    if (!qEnvironmentVariableIsSet("ZELVO_TEST_WITHOUT_LIBCRYPTO"))
        GTEST_SKIP() << "run by AccountWithoutLibcrypto in a process of its own";
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "E"));
    ASSERT_TRUE(Utils::saveToSecureStore("userPassword", "P"));
    // Over two starts the id cannot be derived and stays unset, while the saved email and password
    // are kept.
    for (int start = 0; start < 2; ++start) {
        AppState::userID.reset();
        AuthService::checkAuthentication();
        EXPECT_FALSE(AppState::userID);
        EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("E"));
        EXPECT_EQ(Utils::getFromSecureStore("userPassword"), QStringLiteral("P"));
    }
}

TEST(AccountWithoutLibcrypto, ASavedAccountIsKeptWhenItsIdCannotBeDerived)
{
    // A library that is not libcrypto under its name: it loads, and has none of its functions.
    const QString stand = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
    if (!QFileInfo::exists(stand))
        GTEST_SKIP() << "no library to stand in for libcrypto";
    QTemporaryDir folder;
    // The copied library takes the libcrypto file name in a temporary folder, and LD_LIBRARY_PATH
    // points there, so the child loads it under that name.
    ASSERT_TRUE(QFile::copy(stand, folder.filePath(QStringLiteral("libcrypto.so.3"))));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
    environment.insert(QStringLiteral("ZELVO_TEST_WITHOUT_LIBCRYPTO"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is the same test binary, filtered to the one test; its output is merged so that a
    // failure shows it.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AccountAtStart.TheSavedAccountStaysWhenLibcryptoCannotBeLoaded")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 and the passed line show that the child test ran and passed; the output must
    // also mention libcrypto.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("libcrypto"))) << output.toStdString();
}

TEST_F(IdentityTest, AccountThatCannotBeStoredLeavesTheUserIdUnset)
{
    // An account whose credentials cannot be stored leaves the user id unset.
    failWrites();
    AuthService::checkAuthentication();
    EXPECT_FALSE(AppState::userID);
}

TEST_F(IdentityTest, SealForTheServerAndOpenItsReply)
{
    const Json request = {{"networkID", "n"}, {"deviceID", "d"}};
    // Without curve keys, sealing gives nothing, signing gives an empty string and the signed
    // object is missing.
    EXPECT_FALSE(Utils::createEncryptedObjectFromMap(request));
    EXPECT_EQ(Utils::signDataWithEd25519("x"), QString());
    EXPECT_FALSE(Utils::generateAndSignZelvoObject(request));

    const auto keys = Utils::generateAndSaveCurveKeys();
    const auto sealed = Utils::encryptMapUsingTheServerKeyObject(request);
    ASSERT_TRUE(sealed);
    // The server opens the request with its private key and the device's X25519 and Ed25519 public
    // keys.
    const auto atServer = envelope::open(sealed->toJson(), serverPrivate, b64(keys->wgPubKey), b64(keys->edPubKey));
    ASSERT_TRUE(atServer.opened()) << atServer.reason.toStdString();
    EXPECT_EQ(atServer.map, request);

    const Json reply = {{"devices", Json::array()}, {"isNetworkAdmin", true}};
    const auto opened = Utils::decryptEncryptedObjectToMap(*EncryptedObject::fromJson(serverSeals(reply, *keys)));
    ASSERT_TRUE(opened.opened()) << opened.reason.toStdString();
    EXPECT_EQ(opened.map, reply);

    // A reply signed by someone else fails; the device's own envelope is not the server's.
    const auto forged = envelope::seal(reply, serverPrivate, crypto::randomBytes(32), b64(keys->wgPubKey));
    EXPECT_TRUE(Utils::decryptEncryptedObjectToMap(*EncryptedObject::fromJson(*forged)).failed());
    EXPECT_FALSE(Utils::decryptEncryptedObjectToMap(*sealed).opened());

    // Signing with the device key; verification against the server key.
    const QString signature = Utils::signDataWithEd25519("hash-text");
    // The signature is base64 and verifies against the device's Ed25519 public key.
    EXPECT_TRUE(crypto::ed25519Verify(b64(keys->edPubKey), "hash-text", *crypto::fromBase64(signature.toLatin1())));
    const auto serverSigned = SignedZelvoObject::fromJson(*envelope::signMap(reply, serverSeed));
    EXPECT_TRUE(Utils::verifySignedZelvoObject(*serverSigned));
    SignedZelvoObject upper = *serverSigned;
    // An uppercased hash fails, so the hash is compared as exact text. An object the device signed
    // fails too, because verification uses the server key.
    upper.dataHash = upper.dataHash.toUpper();
    EXPECT_FALSE(Utils::verifySignedZelvoObject(upper));
    EXPECT_FALSE(Utils::verifySignedZelvoObject(*Utils::generateAndSignZelvoObject(reply)));

    // Without a key pair the reply gives none (not a failure).
    AppState::curveKeysCache.reset();
    Utils::deleteFromSecureStore("userCurveKeys");
    // Without stored keys, opening gives none instead of a failure.
    EXPECT_TRUE(Utils::decryptEncryptedObjectToMap(*EncryptedObject::fromJson(serverSeals(reply, *keys))).isNone());
}

TEST_F(IdentityTest, PasswordInClearForTheProfile)
{
    const Json inner = {{"deviceID", "d"}, {"userNetworkDataB64", nullptr}};
    // The payload is the JSON dump encrypted under a fresh 32-character password returned beside
    // it.
    const auto encrypted = Utils::generateAESEncryptedFromMapOnTheFly(inner);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->password.size(), 32);
    EXPECT_EQ(Utils::aesDecryptText(encrypted->payload, encrypted->password), QString::fromStdString(inner.dump()));

    SignedZelvoObject object;
    object.data = "ZGF0YQ==";
    // The hash is made from the data text, so the object has the shape of a signed one; only its
    // JSON dump is compared after decryption.
    object.dataHash = Utils::hashText(object.data);
    object.signature = "sig";
    const auto onTheFly = Utils::generateAESEncryptedOnTheFly(object);
    ASSERT_TRUE(onTheFly);
    EXPECT_EQ(Utils::aesDecryptText(onTheFly->payload, onTheFly->password), QString::fromStdString(object.toJson().dump()));
}
