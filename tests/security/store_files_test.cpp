// The stores' files and the file log: owner-only from their creation, never written through a
// link planted at their path, and no temporary file of a killed write kept past the next start.
#include "core/security/secure_store.h"
#include "core/events/file_logger.h"
#include "core/base/user_folder.h"
#include "security/store_fixture.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

using namespace zelvo;
using zelvo::test::StoreTest;

namespace {

// The mode bits, of the link itself when the path is one; -1 when there is nothing.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

struct StoreFile {
    const char *name;
    std::function<QString()> path;
    std::function<bool()> write;
};

class StoreFilesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(BoxStore::shared().open(userApplicationFolder()));
        QFile::remove(BoxStore::shared().filePath());
    }

    static std::vector<StoreFile> storeFiles()
    {
        const auto secureWrite = [] { return Utils::saveToSecureStore(QStringLiteral("a"), QStringLiteral("b")); };
        return {
            {"secure store", [] { return SecureStore::shared().filePath(); }, secureWrite},
            {"secure store backup", [] { return SecureStore::shared().backupPath(); }, secureWrite},
            {"preferences", [] { return PreferencesStore::shared().filePath(); },
             [] { return PreferencesStore::shared().setValue(QStringLiteral("k"), Json("v")); }},
            {"box", [] { return BoxStore::shared().filePath(); },
             [] { return BoxStore::shared().put(QStringLiteral("k"), QStringLiteral("v")); }},
        };
    }
};

TEST_F(StoreFilesTest, EveryFileIsOwnerOnlyFromItsCreationInAnOwnerOnlyFolder)
{
    const QString folder = userApplicationFolder();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(modeOf(userApplicationFolder()), 0700);
    for (const auto &file : storeFiles()) {
        QFile::remove(file.path());
        ASSERT_TRUE(file.write()) << file.name;
        EXPECT_EQ(modeOf(file.path()), 0600) << file.name;
    }
    // The file log lives outside the folder and is owner-only too, also when an older version made it.
    const QString log = FileLogger::logFilePath();
    QFile::remove(log);
    zelvo::test::runTask(FileLogger::log(QStringLiteral("first")));
    EXPECT_EQ(modeOf(log), 0600);
    ::chmod(QFile::encodeName(log).constData(), 0644);
    zelvo::test::runTask(FileLogger::log(QStringLiteral("second")));
    EXPECT_EQ(modeOf(log), 0600);
}

// A link planted at a store's path: the store replaces the link with its own file and the link's
// target keeps its bytes and its mode.
TEST_F(StoreFilesTest, LinkPlantedAtAStorePathIsReplacedNotWrittenThrough)
{
    const QString victim = QDir::home().filePath(QStringLiteral("victim.txt"));
    for (const auto &file : storeFiles()) {
        writeFile(victim, "keep me");
        QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QFile::remove(file.path());
        ASSERT_TRUE(QFile::link(victim, file.path())) << file.name;
        ASSERT_TRUE(file.write()) << file.name;
        EXPECT_FALSE(QFileInfo(file.path()).isSymLink()) << file.name;
        EXPECT_EQ(modeOf(file.path()), 0600) << file.name;
        EXPECT_EQ(fileBytes(victim), "keep me") << file.name;
        EXPECT_EQ(modeOf(victim), 0604) << file.name;
    }
    // The file log refuses the link and leaves its target alone.
    writeFile(victim, "keep me");
    QDir().mkpath(QFileInfo(FileLogger::logFilePath()).absolutePath());
    QFile::remove(FileLogger::logFilePath());
    ASSERT_TRUE(QFile::link(victim, FileLogger::logFilePath()));
    EXPECT_THROW(zelvo::test::runTask(FileLogger::log(QStringLiteral("line"))), std::runtime_error);
    EXPECT_EQ(fileBytes(victim), "keep me");
    QFile::remove(FileLogger::logFilePath());
}

// A write killed half-way leaves "<file>.XXXXXX" beside the store; opening the store again (the
// next start) removes it, and nothing else.
TEST_F(StoreFilesTest, TemporaryFilesOfAKilledWriteGoAtTheNextStart)
{
    const QString secure = SecureStore::shared().filePath();
    const QString preferences = PreferencesStore::shared().filePath();
    const QString box = BoxStore::shared().filePath();
    const QStringList leftovers = {secure + ".a1B2c3", secure + ".bkp.Zz9Yy8", preferences + ".q0W9e8", box + ".XyZ123"};
    const QStringList kept = {secure + ".bkp", secure + ".notes", preferences + ".a1B2c3d"};
    for (const QString &path : leftovers + kept)
        writeFile(path, "half");

    SecureStore again(secure, platform::makeUserDataProtection());
    PreferencesStore preferencesAgain(preferences);
    ASSERT_TRUE(BoxStore::shared().open(userApplicationFolder()));
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        QFile::remove(path);
    }
}

} // namespace
