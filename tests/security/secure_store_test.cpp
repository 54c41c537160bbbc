// The secure store: entries under base58 keys, owner-only files, the backup copy and the
// restore from it, failing and transforming protection, and the two wipes.
#include "core/security/auth_service.h"
#include "core/security/secure_store.h"
#include "core/security/preferences_store.h"
#include "core/crypto/base58.h"
#include "core/base/user_folder.h"
#include "security/store_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace zelvo;
using zelvo::test::StoreTest;

namespace {

SecureStore &store() { return SecureStore::shared(); }

unsigned mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

QCoro::Task<bool> countingStopAll();
int g_stopAllCalls = 0;
QCoro::Task<bool> countingStopAll()
{
    ++g_stopAllCalls;
    co_return true;
}

} // namespace

class SecureStoreTest : public StoreTest {};

TEST_F(SecureStoreTest, EntriesLiveUnderBase58KeysInOneOwnerOnlyFile)
{
    EXPECT_FALSE(Utils::getFromSecureStore("deviceKey"));
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id-1"));
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", QString::fromUtf8("caf\xc3\xa9@example")));
    EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), QStringLiteral("id-1"));
    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QString::fromUtf8("caf\xc3\xa9@example"));

    const Json onDisk = Json::parse(fileBytes(store().filePath()).toStdString());
    EXPECT_EQ(onDisk[Utils::base58EncodeString("deviceKey").toStdString()], "id-1");
    EXPECT_FALSE(onDisk.contains("deviceKey"));

    // Under the application's own folder, whatever the program that runs it is called.
    EXPECT_EQ(QFileInfo(store().filePath()).absolutePath(), zelvo::userApplicationFolder());
    EXPECT_EQ(QFileInfo(PreferencesStore::shared().filePath()).absolutePath(), zelvo::userApplicationFolder());
    EXPECT_FALSE(zelvo::userApplicationFolder().contains(QCoreApplication::applicationName()));
    EXPECT_EQ(mode(store().filePath()), 0600u);
    EXPECT_EQ(mode(store().backupPath()), 0600u);
    EXPECT_EQ(mode(QFileInfo(store().filePath()).absolutePath()), 0700u);
    EXPECT_EQ(store().backupPath(), store().filePath() + ".bkp");

    // The atomic writes leave nothing behind but the store and its backup.
    const QStringList files = QFileInfo(store().filePath()).absoluteDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : files)
        EXPECT_TRUE(name.startsWith(QFileInfo(store().filePath()).fileName()) || name == "preferences.json")
            << name.toStdString();
}

TEST_F(SecureStoreTest, BackupIsAByteCopyAfterEveryWriteAndDelete)
{
    ASSERT_TRUE(Utils::saveToSecureStore("a", "1"));
    ASSERT_TRUE(Utils::saveToSecureStore("b", "2"));
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));
    ASSERT_TRUE(Utils::deleteFromSecureStore("a"));
    EXPECT_FALSE(Utils::getFromSecureStore("a"));
    EXPECT_EQ(Utils::getFromSecureStore("b"), QStringLiteral("2"));
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));
    EXPECT_TRUE(Utils::deleteFromSecureStore("never-stored"));
}

TEST_F(SecureStoreTest, UndecodableFileIsRestoredFromTheBackup)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    const QByteArray good = fileBytes(store().filePath());
    writeFile(store().filePath(), "{\"half\": ");

    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x"));
    EXPECT_EQ(fileBytes(store().filePath()), good);
}

TEST_F(SecureStoreTest, UndecodableFileWithoutBackupReadsAsAbsentAndIsReplacedOnWrite)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    store().removeBackup();
    for (const QByteArray &damage : {QByteArray("not json"), QByteArray("[1]"), QByteArray("{\"k\": 1}"), QByteArray()}) {
        writeFile(store().filePath(), damage);
        EXPECT_FALSE(Utils::getFromSecureStore("userEmail")) << damage.toStdString();
    }
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id-2"));
    EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), QStringLiteral("id-2"));
    EXPECT_FALSE(Utils::getFromSecureStore("userEmail"));
}

TEST_F(SecureStoreTest, FailedWriteReportsFalseAndChangesNothing)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    const QByteArray before = fileBytes(store().filePath());
    store().setProtection(std::make_unique<zelvo::test::FailingProtection>());
    EXPECT_FALSE(Utils::saveToSecureStore("userEmail", "other"));
    EXPECT_FALSE(Utils::deleteFromSecureStore("userEmail"));
    EXPECT_EQ(fileBytes(store().filePath()), before);
    EXPECT_EQ(fileBytes(store().backupPath()), before);
    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x"));
}

TEST_F(SecureStoreTest, ProtectedFileHoldsNoClearTextAndOnlyItsUserReadsIt)
{
    store().setProtection(std::make_unique<zelvo::test::XorProtection>('\x5a'));
    ASSERT_TRUE(Utils::saveToSecureStore("userPassword", "s3cret-password"));
    EXPECT_EQ(Utils::getFromSecureStore("userPassword"), QStringLiteral("s3cret-password"));
    EXPECT_FALSE(fileBytes(store().filePath()).contains("s3cret"));
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));

    store().setProtection(std::make_unique<zelvo::test::XorProtection>('\x33'));
    EXPECT_FALSE(Utils::getFromSecureStore("userPassword"));
}

TEST_F(SecureStoreTest, FullWipeRemovesEverythingAndStopsTunnels)
{
    g_stopAllCalls = 0;
    tunnelHooks().stopAllTunnels = countingStopAll;
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id"));
    Utils::cleanAllStorageIncludingEmails();
    EXPECT_EQ(g_stopAllCalls, 1);
    EXPECT_FALSE(QFile::exists(store().filePath()));
    EXPECT_FALSE(QFile::exists(store().backupPath()));
    EXPECT_FALSE(Utils::getFromSecureStore("userEmail"));
    // Without a hook the wipe still runs.
    tunnelHooks().stopAllTunnels = nullptr;
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    Utils::cleanAllStorageIncludingEmails();
    EXPECT_FALSE(Utils::getFromSecureStore("userEmail"));
}

TEST_F(SecureStoreTest, CleanStorageKeepsTheAccountDeviceIdCertificatesAndFullName)
{
    g_stopAllCalls = 0;
    tunnelHooks().stopAllTunnels = countingStopAll;
    AuthService::checkAuthentication();
    const auto userID = AppState::userID;
    ASSERT_TRUE(userID);
    const QStringList kept = {"deviceKey", "userCertKey|n1", "userFullNameKey"};
    const QStringList gone = {"networkData", "userCurveKeys", "aesUserPassword", "aesCertsForDevicePasswordKey",
                              "userNetworkMapKey", "allChatsKey2", "deviceNamesKey", "handShakeMadeKey",
                              "userNetworkKey|n1", "userNetworkKey|n2"};
    for (const QString &name : kept + gone)
        ASSERT_TRUE(Utils::saveToSecureStore(name, "v"));
    AppState::userNetworkMap->insert("n1", nullptr);
    AppState::userNetworkMap->insert("n2", nullptr);
    const auto oldMap = AppState::userNetworkMap;

    Utils::cleanStorage();

    EXPECT_EQ(g_stopAllCalls, 1);
    for (const QString &name : kept)
        EXPECT_EQ(Utils::getFromSecureStore(name), QStringLiteral("v")) << name.toStdString();
    for (const QString &name : gone)
        EXPECT_FALSE(Utils::getFromSecureStore(name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(store().backupPath()));
    EXPECT_TRUE(oldMap->isEmpty());
    EXPECT_FALSE(AppState::userID);

    AuthService::checkAuthentication();
    EXPECT_EQ(AppState::userID, userID);
}
