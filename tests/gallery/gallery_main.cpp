// Renders every gallery shot to <folder>/<name>.png (default: "screens" in the current folder).
//   zelvo_gallery [--out <folder>] [--only <pattern>]
#include "gallery.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "shell/assets.h"
#include "support/test_environment.h"
#include "theme/fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <exception>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

int main(int argc, char **argv)
{
    zelvo::test::setUpTestEnvironment();
    QGuiApplication app(argc, argv);
    QString out = QStringLiteral("screens");
    QRegularExpression only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--out"))
            out = args.at(++i);
        else if (args.at(i) == QLatin1String("--only"))
            only = QRegularExpression(args.at(++i));
    }
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    // The screens as a person sees them: with their texts, not their keys.
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    Fonts::loadApplicationFonts();
    QDir().mkpath(out);

    int failures = 0;
    int written = 0;
    for (const gallery::Shot &shot : gallery::shots()) {
        if (!only.pattern().isEmpty() && !only.match(shot.name).hasMatch())
            continue;
        try {
            gallery::Stage stage;
            shot.make(stage);
            const QString file = QDir(out).filePath(shot.name + QStringLiteral(".png"));
            if (!stage.grab().save(file))
                throw std::runtime_error("cannot write " + file.toStdString());
            ++written;
            std::printf("%s\n", qPrintable(file));
        } catch (const std::exception &error) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", qPrintable(shot.name), error.what());
        }
    }
    std::printf("%d shots written, %d failed\n", written, failures);
    return failures == 0 && written > 0 ? 0 : 1;
}
