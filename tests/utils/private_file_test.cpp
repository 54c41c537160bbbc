// Files handed to a save or share step: owner-only in the application's private folder, never
// in the shared temporary folder, gone when the step is done; owner-only copies.
#include "core/utils/folders.h"
#include "core/utils/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Mask of the read and write bits for the file's owner. The checks below clear these bits with
// ~kOwnerOnly and expect nothing left, so any group, other or execute bit fails them.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser;

TEST(PrivateHandOffFile, IsTheUsersAloneInThePrivateFolderAndGoesWithItsStep)
{
    QString path;
    QString folder;
    {
        // The hand-off object lives only until the closing brace below; the path and folder are
        // copied out so they can be checked after it is destroyed.
        Utils::PrivateHandOffFile file(QStringLiteral("key.json"), QByteArrayLiteral("{\"cert\": 1}"));
        ASSERT_TRUE(file.ok());
        path = file.path();
        folder = QFileInfo(path).absolutePath();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("key.json"));
        // The private temporary folder is the "tmp" subfolder of the application data folder; the
        // file must lie somewhere beneath it.
        const QString privateTmp = QDir(Utils::getAppDataTmpFolder(Utils::appDataFolder())).absolutePath();
        EXPECT_TRUE(QFileInfo(path).absoluteFilePath().startsWith(privateTmp + QLatin1Char('/')));
        // The file must not sit directly in the system temporary folder under its plain name.
        EXPECT_FALSE(QFileInfo(path).absoluteFilePath().startsWith(QDir::tempPath() + QStringLiteral("/key.json")));
        EXPECT_EQ(QFile::permissions(path) & ~kOwnerOnly, QFileDevice::Permissions());
        // The folder may also have the owner's execute bits, which a directory needs to be
        // entered; nothing for group or others.
        EXPECT_EQ(QFile::permissions(folder) & ~(kOwnerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser),
                  QFileDevice::Permissions());
        QFile read(path);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArrayLiteral("{\"cert\": 1}"));

        // Two hand-offs of the same name at once do not share a path.
        Utils::PrivateHandOffFile other(QStringLiteral("key.json"), QByteArrayLiteral("x"));
        // Both objects are alive here at once, so a name-only path would collide.
        EXPECT_NE(other.path(), path);
    }
    // After destruction the file is gone and so is its containing folder, so each hand-off got a
    // folder of its own.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(PrivateHandOffFile, OwnerOnlyCopyReplacesTheTargetOrThrows)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("zelvo_profile.json"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old target is made readable by group and others so the check below shows that the copy
    // takes those bits away.
    QFile::setPermissions(target, kOwnerOnly | QFileDevice::ReadOther | QFileDevice::ReadGroup);

    Utils::PrivateHandOffFile source(QStringLiteral("zelvo_profile.json"), QByteArrayLiteral("sealed"));
    // The copy overwrites an existing target and leaves it with owner-only permissions.
    Utils::copyOwnerOnly(source.path(), target);
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArrayLiteral("sealed"));
    EXPECT_EQ(QFile::permissions(target) & ~kOwnerOnly, QFileDevice::Permissions());

    // A destination whose parent folder does not exist makes the copy throw std::runtime_error.
    EXPECT_THROW(Utils::copyOwnerOnly(source.path(), dir.filePath(QStringLiteral("missing/p.json"))), std::runtime_error);
    // A source that does not exist also throws, and the existing target is passed here.
    EXPECT_THROW(Utils::copyOwnerOnly(dir.filePath(QStringLiteral("none.json")), target), std::runtime_error);
}

} // namespace
