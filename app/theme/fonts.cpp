#include "theme/fonts.h"

#include "shell/assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "zelvo.fonts")

namespace Fonts {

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
    return added;
}

} // namespace Fonts
