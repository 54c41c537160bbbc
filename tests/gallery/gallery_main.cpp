// Renders every gallery shot to <folder>/<name>.png (default: "screens" in the current folder).
//   zelvo_gallery [--out <folder>] [--only <pattern>] [--lang en,pt,es,hi,vi,tr,ru] [--width 400,300]
//                 [--check]
// With --lang or --width each language and width gets its folder "<lang>-<width>". --check fails
// a shot whose texts are elided, drawn outside their parent or the window, or hold a character no
// font draws, whose controls the window or a clipping box cuts off, or that logs a Qt or QML
// warning. Only the application's own fonts are loaded.
#include "gallery.h"
#include "png_file.h"
#include "text_fit.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "shell/assets.h"
#include "support/test_environment.h"
#include "theme/fonts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <exception>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// The locale each language of the translations is shown in.
const QMap<QString, QString> kLocales{{"en", "en_GB"}, {"pt", "pt_BR"}, {"es", "es_ES"}, {"hi", "hi_IN"},
                                      {"vi", "vi_VN"}, {"tr", "tr_TR"}, {"ru", "ru_RU"}};

// A font configuration with no font folder: the shots see only the fonts the application ships,
// as on a machine with no fonts of its own.
void useNoSystemFonts()
{
    const QString folder = zelvo::test::testHome();
    const QString file = QDir(folder).filePath(QStringLiteral("no-system-fonts.conf"));
    QFile conf(file);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>");
    conf.write(QDir(folder).filePath(QStringLiteral("fontconfig")).toUtf8());
    conf.write("</cachedir></fontconfig>\n");
    conf.close();
    qputenv("FONTCONFIG_FILE", file.toLocal8Bit());
}

} // namespace

int main(int argc, char **argv)
{
    zelvo::test::setUpTestEnvironment();
    useNoSystemFonts();
    QGuiApplication app(argc, argv);
    QString out = QStringLiteral("screens");
    QRegularExpression only;
    QStringList languages;
    QList<int> widths;
    bool check = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool valued = i + 1 < args.size();
        if (arg == QLatin1String("--check")) {
            check = true;
        } else if (arg == QLatin1String("--out") && valued) {
            out = args.at(++i);
        } else if (arg == QLatin1String("--only") && valued) {
            only = QRegularExpression(args.at(++i));
        } else if (arg == QLatin1String("--lang") && valued) {
            languages = args.at(++i).split(u',', Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--width") && valued) {
            for (const QString &width : args.at(++i).split(u',', Qt::SkipEmptyParts))
                widths << width.toInt();
        } else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", qPrintable(arg));
            return 2;
        }
    }
    for (const QString &language : languages)
        if (!kLocales.contains(language)) {
            std::fprintf(stderr, "no such language: %s (%s)\n", qPrintable(language),
                         qPrintable(QStringList(kLocales.keys()).join(u',')));
            return 2;
        }
    for (const int width : widths)
        if (width < 300 || width > 2000) {
            std::fprintf(stderr, "a width from 300 px on, not %d\n", width);
            return 2;
        }
    const bool folders = !languages.isEmpty() || !widths.isEmpty();
    if (languages.isEmpty())
        languages = {QStringLiteral("en")};
    if (widths.isEmpty())
        widths = {400};

    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    // The screens as a person sees them: with their texts, not their keys.
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    Fonts::loadApplicationFonts();

    int failures = 0;
    int written = 0;
    for (const QString &language : languages) {
        gallery::setLocaleName(kLocales.value(language));
        for (const int width : widths) {
            gallery::Stage::setWidth(width);
            const QString folder =
                folders ? QDir(out).filePath(QStringLiteral("%1-%2").arg(language).arg(width)) : out;
            QDir().mkpath(folder);
            for (const gallery::Shot &shot : gallery::shots()) {
                if (!only.pattern().isEmpty() && !only.match(shot.name).hasMatch())
                    continue;
                const QString where = folders ? QStringLiteral("%1 %2 px %3").arg(language).arg(width).arg(shot.name)
                                              : shot.name;
                QStringList faults;
                try {
                    gallery::WarningCatcher warnings;
                    gallery::freshInstallation();
                    gallery::useLocale();
                    gallery::Stage stage;
                    shot.make(stage);
                    const QString file = QDir(folder).filePath(shot.name + QStringLiteral(".png"));
                    if (!gallery::writePng(stage.grab(), file))
                        throw std::runtime_error("cannot write " + file.toStdString());
                    ++written;
                    std::printf("%s\n", qPrintable(file));
                    if (check) {
                        faults = gallery::textFaults(stage.window());
                        for (const QString &warning : warnings.take())
                            faults << QStringLiteral("warning: ") + warning;
                    }
                } catch (const std::exception &error) {
                    faults << QString::fromStdString(error.what());
                }
                if (!faults.isEmpty())
                    ++failures;
                for (const QString &fault : faults)
                    std::fprintf(stderr, "%s: %s\n", qPrintable(where), qPrintable(fault));
            }
        }
    }
    std::printf("%d shots written, %d failed\n", written, failures);
    return failures == 0 && written > 0 ? 0 : 1;
}
