#include "theme/fonts.h"

#include "shell/assets.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "zelvo.fonts")

namespace Fonts {

namespace {
const QStringList standIns{QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Symbols 2"),
                           QStringLiteral("Noto Emoji")};
}

int loadApplicationFonts()
{
    const QDir folder(Assets::path(QStringLiteral("assets/fonts")));
    int added = 0;
    for (const QString &file : folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0)
            ++added;
        else
            qCWarning(lcFonts) << "cannot load font" << file;
    }
    if (added == 0)
        qCWarning(lcFonts) << "no application fonts in" << folder.path();
    // Montserrat has no Devanagari, signs or emoji: those come from the faces shipped for them,
    // in the same weight where the face has it, also where the system has no font of its own.
    for (const QString &family : {QStringLiteral("Montserrat"), QStringLiteral("RobotoMono")})
        for (const QString &standIn : standIns)
            if (!QFont::substitutes(family).contains(standIn))
                QFont::insertSubstitution(family, standIn);
    // A text that names no family is a Montserrat text too, and no system face is loaded for it.
    if (added > 0 && QFontDatabase::hasFamily(QStringLiteral("Montserrat"))) {
        QFont font = QGuiApplication::font();
        font.setFamilies({QStringLiteral("Montserrat")});
        QGuiApplication::setFont(font);
    }
    return added;
}

} // namespace Fonts
