/*
 * Checks the folder helpers in Utils. The per-user application data folder and its "tmp" subfolder
 * both resolve to fixed places and exist once asked for. deleteAllFiles empties a folder at every
 * depth, hidden entries and links included, without following links, keeps the folder itself and
 * does nothing for a folder that is not there. Asset names resolve under whatever assets folder
 * was set last.
 */
#include "core/utils/folders.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates any missing parent folders first, then writes a one-byte file; a failed ASSERT here ends
// only this helper, not the calling test.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(Folders, AppDataFolderIsThePerUserDataFolderOfTheApplication)
{
    const QString path = Utils::getWindowsAppDataFolderPath();
    // The expected path is built from testHome(), so it holds only under the home folder that the
    // test environment sets up.
    EXPECT_EQ(path, zelvo::test::testHome() + QStringLiteral("/.local/share/zelvomesh"));
    EXPECT_TRUE(QFileInfo(path).isDir());

    const QString tmp = Utils::getAppDataTmpFolder(path);
    EXPECT_EQ(tmp, path + QStringLiteral("/tmp"));
    EXPECT_TRUE(QFileInfo(tmp).isDir());
}

TEST(Folders, DeleteAllFilesEmptiesTheFolderAndKeepsIt)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/tmp");
    const QString outside = root.path() + QStringLiteral("/keep");
    // The nested files and the hidden one check that emptying reaches every depth and does not
    // skip dot-names.
    writeFile(folder + QStringLiteral("/a.txt"));
    writeFile(folder + QStringLiteral("/.hidden"));
    writeFile(folder + QStringLiteral("/sub/b.txt"));
    writeFile(folder + QStringLiteral("/sub/deeper/c.txt"));
    writeFile(outside + QStringLiteral("/precious.txt"));
    // A link inside points out of the folder: the link goes, what it points at stays.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link")));

    Utils::deleteAllFiles(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The filter lists hidden and system entries too, so a leftover dot-file or link would make
    // the list non-empty.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));

    Utils::deleteAllFiles(root.path() + QStringLiteral("/missing")); // nothing to do
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/missing")));
}

TEST(Folders, AssetNamesAreRelativeToTheAssetsFolder)
{
    Utils::setAssetsFolderPath(QStringLiteral("/opt/app/data"));
    EXPECT_EQ(Utils::assetFilePath(QStringLiteral("assets/translations.json")),
              QStringLiteral("/opt/app/data/assets/translations.json"));
    // Resetting to an empty path keeps this assets folder from leaking into later tests in the
    // same process.
    Utils::setAssetsFolderPath(QString());
}
