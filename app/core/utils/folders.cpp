#include "core/utils/folders.h"

#include "core/utils/file_logger.h"
#include "core/utils/user_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QString appDataFolderPath;

namespace {

QString &assetsFolder()
{
    static QString path;
    return path;
}

} // namespace

namespace Utils {

QString getWindowsAppDataFolderPath() { return zelvo::userApplicationFolder(); }

QString getAppDataTmpFolder(const QString &appDataFolder)
{
    const QString path = appDataFolder + QStringLiteral("/tmp");
    QDir().mkpath(path);
    return path;
}

void deleteAllFiles(const QString &folder)
{
    const QFileInfo root(folder);
    if (!root.isDir()) {
        debugLog(QStringLiteral("Nothing to delete, no folder ") + folder);
        return;
    }
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    for (const QString &entry : entries) {
        const QFileInfo info(entry);
        bool removed = false;
        if (info.isDir() && !info.isSymLink())
            removed = QDir(entry).removeRecursively();
        else
            removed = QFile::remove(entry);
        // An entry below a folder removed earlier is gone already.
        if (!removed)
            debugLog(QStringLiteral("Could not delete ") + entry);
    }
}

void setAssetsFolderPath(const QString &path) { assetsFolder() = path; }

QString assetsFolderPath() { return assetsFolder(); }

QString assetFilePath(const QString &assetName)
{
    const QString &folder = assetsFolder();
    return folder.isEmpty() ? assetName : folder + QLatin1Char('/') + assetName;
}

} // namespace Utils
