/*
 * Holds the application's folder paths. appDataFolder uses the global appDataFolderPath once
 * start-up sets it and the user application folder before that. Asset names are joined to a
 * function-local assets folder. getAppDataTmpFolder asks for the owner-only "tmp" folder on every
 * call. deleteAllFiles works one level deep and hands each real subfolder to removeRecursively.
 */
#include "core/utils/folders.h"

#include "core/base/owner_only_file.h"
#include "core/base/user_folder.h"
#include "core/events/file_logger.h"

#include <QDir>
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

QString appDataFolder() { return appDataFolderPath.isEmpty() ? getWindowsAppDataFolderPath() : appDataFolderPath; }

QString getAppDataTmpFolder(const QString &appDataFolder)
{
    const QString path = appDataFolder + QStringLiteral("/tmp");
    zelvo::platform::makeOwnerOnlyFolder(QFile::encodeName(QDir(path).absolutePath()).toStdString());
    return path;
}

void deleteAllFiles(const QString &folder)
{
    const QFileInfo root(folder);
    if (root.isSymbolicLink() || root.isJunction()) {
        // Emptying through a link would empty its target, wherever it points: the link goes instead.
        if (!QFile::remove(folder) && !QDir().rmdir(folder))
            debugLog(QStringLiteral("Could not delete the link ") + folder);
        return;
    }
    // A missing path or a plain file is only logged, and nothing is deleted.
    if (!root.isDir()) {
        debugLog(QStringLiteral("Nothing to delete, no folder ") + folder);
        return;
    }
    // The entries right below it: a folder goes with everything inside, a link alone.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString entry = info.filePath();
        // A link to a folder also reports isDir, so the isSymLink test sends it to QFile::remove
        // and its target stays.
        const bool removed =
            info.isDir() && !info.isSymLink() ? QDir(entry).removeRecursively() : QFile::remove(entry);
        if (!removed)
            debugLog(QStringLiteral("Could not delete ") + entry);
    }
}

void setAssetsFolderPath(const QString &path) { assetsFolder() = path; }

QString assetsFolderPath() { return assetsFolder(); }

QString assetFilePath(const QString &assetName)
{
    const QString &folder = assetsFolder();
    // With no folder set, the name is used as given; with "/opt/app" set, "a.json" becomes
    // "/opt/app/a.json".
    return folder.isEmpty() ? assetName : folder + QLatin1Char('/') + assetName;
}

} // namespace Utils
