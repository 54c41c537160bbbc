/*
 * Resolves the per-user application folder and makes it owner-only on every call.
 */
#include "core/base/user_folder.h"

#include "core/base/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zelvo {

QString userApplicationFolder()
{
#ifdef Q_OS_WIN
    // On Windows APPDATA comes first, with Qt's generic data location only when it is unset or
    // empty.
    QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    const QString path = base + QStringLiteral("/zelvomesh");
    // Everything in it is the user's alone (keys, networks, logs).
    platform::makeOwnerOnlyFolder(QFile::encodeName(QDir(path).absolutePath()).toStdString());
    return path;
}

} // namespace zelvo
