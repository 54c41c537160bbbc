/*
 * Turns an ISO country code into a flag SVG on disk, falls back to the neutral flag, and wraps
 * that path as a file URL for QML.
 */
#include "flags.h"

#include "shell/assets.h"

#include <QFileInfo>
#include <QRegularExpression>

Flags *Flags::create(QQmlEngine *, QJSEngine *)
{
    return new Flags;
}

QString Flags::neutralPath()
{
    return Assets::path(QStringLiteral("assets/images/flag_neutral.svg"));
}

QString Flags::path(const QString &isoCode)
{
    // The code comes from the backend: only two letters ever reach a file name.
    static const QRegularExpression kCode(QStringLiteral("^[a-z]{2}$"));
    // For example, " DE " becomes "de" and is looked up as de.svg, while "deu" or "d1" fail the
    // pattern and get the neutral flag.
    const QString code = isoCode.trimmed().toLower();
    if (!kCode.match(code).hasMatch())
        return neutralPath();
    const QString name = code + QStringLiteral(".svg");
    QStringList folders{Assets::path(QStringLiteral("assets/flags"))};
#ifdef ZELVO_PACKAGED_FLAGS_DIR
    folders.append(QStringLiteral(ZELVO_PACKAGED_FLAGS_DIR));
#endif
    // The assets folder is searched before the packaged folder, and the first file that exists
    // wins.
    for (const QString &folder : folders) {
        const QString file = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(file))
            return file;
    }
    return neutralPath();
}

QUrl Flags::url(const QString &isoCode)
{
    return QUrl::fromLocalFile(path(isoCode));
}
