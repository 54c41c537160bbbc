/*
 * Resolves asset names against the assets folder held by the utils layer. QML gets the same
 * process-wide object, in C++ ownership so the engine never deletes it.
 */
#include "shell/assets.h"

#include "core/utils/folders.h"

#include <QDir>

Assets &Assets::instance()
{
    static Assets *assets = new Assets;
    return *assets;
}

Assets *Assets::create(QQmlEngine *, QJSEngine *)
{
    Assets *assets = &instance();
    QJSEngine::setObjectOwnership(assets, QJSEngine::CppOwnership);
    return assets;
}

void Assets::setRoot(const QString &folder) { Utils::setAssetsFolderPath(QDir(folder).absolutePath()); }

QString Assets::root() { return Utils::assetsFolderPath(); }

QString Assets::path(const QString &name) { return Utils::assetFilePath(name); }

QUrl Assets::url(const QString &name)
{
    // An empty name gives an empty URL, not a file URL.
    return name.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(root()).absoluteFilePath(name));
}
