#include "core/base/user_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace zelvo {

QString userApplicationFolder()
{
#ifdef Q_OS_WIN
    QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    const QString path = base + QStringLiteral("/zelvomesh");
    QDir().mkpath(path);
    return path;
}

} // namespace zelvo
