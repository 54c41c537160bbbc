// The secure store: entries under base58 keys, owner-only files, the backup copy and the
// restore from it, failing and transforming protection, and the two wipes.
#include "core/security/auth_service.h"
#include "core/security/secure_store.h"
#include "core/security/preferences_store.h"
#include "core/crypto/base58.h"
#include "core/base/user_folder.h"
#include "core/security/store_file.h"
#include "security/store_fixture.h"
#include "support/without_file_override.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

using namespace zelvo;
using zelvo::test::StoreTest;

namespace {

// Shorthand for the shared secure store used in every test.
SecureStore &store() { return SecureStore::shared(); }

// Returns only the permission bits of a path, e.g. 0600 for owner read and write; a failing stat,
// such as on a missing path, gives 0.
unsigned mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

QCoro::Task<bool> countingStopAll();
// Counts calls to the stop-all hook; tests that install it reset it first.
int g_stopAllCalls = 0;
QCoro::Task<bool> countingStopAll()
{
    ++g_stopAllCalls;
    co_return true;
}

} // namespace

class SecureStoreTest : public StoreTest {
protected:
    // What was moved aside beside the store: "<file>.damaged-<ms>" and the same of the backup.
    static QStringList movedAside()
    {
        const QDir folder = QFileInfo(store().filePath()).absoluteDir();
        QStringList paths;
        // The pattern "<store file>*.damaged-*" matches both the store's and the backup's asides,
        // since the backup name extends the store name; System and Hidden entries make moved-aside
        // links and folders show up too.
        for (const QString &name : folder.entryList({QFileInfo(store().filePath()).fileName() + "*.damaged-*"},
                                                    QDir::AllEntries | QDir::System | QDir::Hidden))
            paths << folder.filePath(name);
        return paths;
    }
};

TEST_F(SecureStoreTest, EntriesLiveUnderBase58KeysInOneOwnerOnlyFile)
{
    // Entries are read and written under the plain key; on disk the key is base58-encoded and the
    // plain key never appears.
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
    // Both files are owner read and write only, and the folder is owner-only as well, at 0700.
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
    // After each write and each delete, the backup is a byte copy of the store.
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));
    ASSERT_TRUE(Utils::deleteFromSecureStore("a"));
    EXPECT_FALSE(Utils::getFromSecureStore("a"));
    EXPECT_EQ(Utils::getFromSecureStore("b"), QStringLiteral("2"));
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));
    // Deleting a key that was never stored still reports true.
    EXPECT_TRUE(Utils::deleteFromSecureStore("never-stored"));
}

TEST_F(SecureStoreTest, UndecodableFileIsRestoredFromTheBackup)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    const QByteArray good = fileBytes(store().filePath());
    // A truncated file is undecodable; the next read takes the backup and rewrites the store with
    // its bytes.
    writeFile(store().filePath(), "{\"half\": ");

    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x"));
    EXPECT_EQ(fileBytes(store().filePath()), good);
}

TEST_F(SecureStoreTest, UndecodableFileWithoutBackupReadsAsAbsentAndIsMovedAside)
{
    // Not JSON, a list, a non-text value and an empty file; removing the backup first means
    // nothing can be restored.
    for (const QByteArray &damage : {QByteArray("not json"), QByteArray("[1]"), QByteArray("{\"k\": 1}"), QByteArray()}) {
        ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
        store().removeBackup();
        writeFile(store().filePath(), damage);
        // Each read comes back absent and moves the damaged file aside with its bytes unchanged;
        // that copy is then removed so the next round finds exactly one.
        EXPECT_FALSE(Utils::getFromSecureStore("userEmail")) << damage.toStdString();
        // Nothing of it is destroyed: the damaged bytes lie beside the new store.
        const QStringList aside = movedAside();
        ASSERT_EQ(aside.size(), 1) << damage.toStdString();
        EXPECT_EQ(fileBytes(aside[0]), damage);
        QFile::remove(aside[0]);
    }
    // Writing after the damage starts a new store, so the old email is gone while the new entry
    // reads back.
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id-2"));
    EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), QStringLiteral("id-2"));
    EXPECT_FALSE(Utils::getFromSecureStore("userEmail"));
}

// Whenever the file is not a readable store, an intact backup stands in for it and replaces it.
TEST_F(SecureStoreTest, IntactBackupStandsInForAFileThatIsNoReadableStore)
{
    // A file outside the store that a symbolic link will point at; writing through the link would
    // change it.
    const QString victim = QDir::home().filePath(QStringLiteral("other-file.json"));
    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> damages = {
        {"absent", [](const QString &path) { QFile::remove(path); }},
        {"empty object", [](const QString &path) { writeFile(path, "{}"); }},
        {"truncated", [](const QString &path) { writeFile(path, fileBytes(path).left(9)); }},
        {"random bytes", [](const QString &path) { writeFile(path, QByteArray("\x93\x01\xfe\x7f\x00z", 6)); }},
        {"empty", [](const QString &path) { writeFile(path, ""); }},
        {"a list", [](const QString &path) { writeFile(path, "[\"a\"]"); }},
        {"wrong types", [](const QString &path) { writeFile(path, "{\"a\": 1, \"b\": null}"); }},
        {"link to another file",
         [&](const QString &path) {
             writeFile(victim, "{\"x\": \"y\"}");
             QFile::remove(path);
             QFile::link(victim, path);
         }},
        {"folder",
         [](const QString &path) {
             QFile::remove(path);
             QDir().mkpath(path + "/inside");
         }},
    };
    // Each round saves two entries, damages the store file, then expects the read to come from the
    // backup and the backup bytes to replace the file.
    for (const auto &[name, damage] : damages) {
        ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x")) << name;
        ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id-1")) << name;
        const QByteArray backup = fileBytes(store().backupPath());
        damage(store().filePath());

        EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x")) << name;
        // The restored store is a regular file, not the link or folder the damage left.
        EXPECT_TRUE(QFileInfo(store().filePath()).isFile() && !QFileInfo(store().filePath()).isSymLink()) << name;
        EXPECT_EQ(fileBytes(store().filePath()), backup) << name;
        // A later write starts from the restored entries, so deviceKey survives it.
        ASSERT_TRUE(Utils::saveToSecureStore("userPassword", "p")) << name;
        EXPECT_EQ(Utils::getFromSecureStore("deviceKey"), QStringLiteral("id-1")) << name;
        // Only the link case creates the outside file, and its content must stay as written; in
        // the other cases it is expected empty.
        EXPECT_EQ(fileBytes(victim), std::string(name) == "link to another file" ? "{\"x\": \"y\"}" : "") << name;
        for (const QString &aside : movedAside())
            QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink() ? QDir(aside).removeRecursively() : QFile::remove(aside);
        QFile::remove(victim);
    }
}

// A file the system refuses to read may be whole: while it or its backup cannot be read, reads
// come from what can be read and nothing is written, so no new account replaces the old one.
TEST_F(SecureStoreTest, UnreadableFilesAreNeverOverwritten)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    const QByteArray before = fileBytes(store().filePath());
    // Locking removes every permission; unlocking restores owner read and write.
    const auto lock = [](const QString &path, bool locked) {
        QFile::setPermissions(path, locked ? QFileDevice::Permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // First only the store file is locked, then the backup too; with a readable backup, reads come
    // from it, otherwise the email reads as absent.
    for (const bool backupToo : {false, true}) {
        lock(store().filePath(), true);
        lock(store().backupPath(), backupToo);
        {
            zelvo::test::WithoutFileOverride asAUser;
            EXPECT_FALSE(store().readable());
            EXPECT_EQ(Utils::getFromSecureStore("userEmail"), backupToo ? std::nullopt : std::optional<QString>("e@x"));
            // Checking authentication here must not write a new account over the unreadable files.
            AuthService::checkAuthentication();
            // Writes and deletes both report false and record the unreadable problem.
            EXPECT_FALSE(Utils::saveToSecureStore("deviceKey", "new"));
            EXPECT_FALSE(Utils::deleteFromSecureStore("userEmail"));
            EXPECT_EQ(zelvo::storefile::takeProblem(), zelvo::storefile::Problem::unreadable);
        }
        lock(store().filePath(), false);
        lock(store().backupPath(), false);
        // After unlocking, both files hold their original bytes and nothing was moved aside.
        EXPECT_EQ(fileBytes(store().filePath()), before);
        EXPECT_EQ(fileBytes(store().backupPath()), before);
        EXPECT_TRUE(movedAside().isEmpty());
        AppState::userID.reset();
    }
    EXPECT_TRUE(store().readable());
    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x"));
}

TEST_F(SecureStoreTest, WhatThisVersionWritesCarriesItsMark)
{
    // No file yet means no mark.
    EXPECT_FALSE(store().writtenByThisVersion());
    // What an older version wrote: the same entries, no mark.
    writeFile(store().filePath(), "{\"a\": \"1\"}");
    // A file holding entries but no mark is not counted as written by this version.
    EXPECT_FALSE(store().writtenByThisVersion());
    ASSERT_TRUE(Utils::saveToSecureStore("b", "2"));
    EXPECT_TRUE(store().writtenByThisVersion());
    // Any write adds the entry under versionMarkKey to the file.
    EXPECT_TRUE(Json::parse(fileBytes(store().filePath()).toStdString()).contains(SecureStore::versionMarkKey.toStdString()));
    ASSERT_TRUE(Utils::deleteFromSecureStore("a"));
    ASSERT_TRUE(Utils::deleteFromSecureStore("b"));
    // The mark stays after every entry has been deleted.
    EXPECT_TRUE(store().writtenByThisVersion());
}

TEST_F(SecureStoreTest, FailedWriteReportsFalseAndChangesNothing)
{
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    const QByteArray before = fileBytes(store().filePath());
    // With a failing protection, a save and a delete both report false and leave the file, the
    // backup and the old value unchanged.
    store().setProtection(std::make_unique<zelvo::test::FailingProtection>());
    EXPECT_FALSE(Utils::saveToSecureStore("userEmail", "other"));
    EXPECT_FALSE(Utils::deleteFromSecureStore("userEmail"));
    EXPECT_EQ(fileBytes(store().filePath()), before);
    EXPECT_EQ(fileBytes(store().backupPath()), before);
    EXPECT_EQ(Utils::getFromSecureStore("userEmail"), QStringLiteral("e@x"));
}

TEST_F(SecureStoreTest, ProtectedFileHoldsNoClearTextAndOnlyItsUserReadsIt)
{
    // Under a transforming protection, the password reads back but its clear text is absent from
    // the file, and the backup holds the same transformed bytes.
    store().setProtection(std::make_unique<zelvo::test::XorProtection>('\x5a'));
    ASSERT_TRUE(Utils::saveToSecureStore("userPassword", "s3cret-password"));
    EXPECT_EQ(Utils::getFromSecureStore("userPassword"), QStringLiteral("s3cret-password"));
    EXPECT_FALSE(fileBytes(store().filePath()).contains("s3cret"));
    EXPECT_EQ(fileBytes(store().backupPath()), fileBytes(store().filePath()));

    // A protection built with a different byte cannot read the entry back, so it reads as absent.
    store().setProtection(std::make_unique<zelvo::test::XorProtection>('\x33'));
    EXPECT_FALSE(Utils::getFromSecureStore("userPassword"));
}

TEST_F(SecureStoreTest, FullWipeRemovesEverythingAndStopsTunnels)
{
    g_stopAllCalls = 0;
    // Counts stop-all calls to check the wipe calls it exactly once.
    tunnelHooks().stopAllTunnels = countingStopAll;
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e@x"));
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "id"));
    // The full wipe deletes both the store file and its backup.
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
    // Authentication is checked first so a user id exists to compare after the wipe.
    AuthService::checkAuthentication();
    const auto userID = AppState::userID;
    ASSERT_TRUE(userID);
    const QStringList kept = {"deviceKey", "userCertKey|n1", "userFullNameKey"};
    const QStringList gone = {"networkData", "userCurveKeys", "aesUserPassword", "aesCertsForDevicePasswordKey",
                              "userNetworkMapKey", "allChatsKey2", "deviceNamesKey", "handShakeMadeKey",
                              "userNetworkKey|n1", "userNetworkKey|n2"};
    for (const QString &name : kept + gone)
        ASSERT_TRUE(Utils::saveToSecureStore(name, "v"));
    // Null entries only make the map non-empty; the test checks the same map object is emptied in
    // place.
    AppState::userNetworkMap->insert("n1", nullptr);
    AppState::userNetworkMap->insert("n2", nullptr);
    const auto oldMap = AppState::userNetworkMap;

    // cleanStorage keeps the names in kept, removes those in gone, deletes the backup, clears the
    // user id and calls stop-all once.
    Utils::cleanStorage();

    EXPECT_EQ(g_stopAllCalls, 1);
    for (const QString &name : kept)
        EXPECT_EQ(Utils::getFromSecureStore(name), QStringLiteral("v")) << name.toStdString();
    for (const QString &name : gone)
        EXPECT_FALSE(Utils::getFromSecureStore(name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(store().backupPath()));
    EXPECT_TRUE(oldMap->isEmpty());
    EXPECT_FALSE(AppState::userID);

    // After the wipe, checking authentication again gives back the same user id.
    AuthService::checkAuthentication();
    EXPECT_EQ(AppState::userID, userID);
}
