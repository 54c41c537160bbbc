#pragma once
// The application's folders: its per-user data folder, the "tmp" folder inside it, and the
// engine's assets folder.

#include <QString>

// The application-data folder, set once at start-up from Utils::getWindowsAppDataFolderPath.
extern QString appDataFolderPath;

namespace Utils {

// The platform's per-user application-support folder for "zelvomesh" (%APPDATA%\zelvomesh on
// Windows), created with its parents when missing.
QString getWindowsAppDataFolderPath();
// appDataFolderPath, or the default folder before start-up has set it.
QString appDataFolder();
// "<appDataFolder>/tmp", created when missing.
QString getAppDataTmpFolder(const QString &appDataFolder);
// Deletes everything below the folder and keeps the folder; skips what it cannot delete. A link
// (or junction) at the folder's place is removed itself, its target left alone.
void deleteAllFiles(const QString &folder);

// The engine's assets folder, set at start-up from the host; asset names are relative to it.
void setAssetsFolderPath(const QString &path);
QString assetsFolderPath();
QString assetFilePath(const QString &assetName);

} // namespace Utils
