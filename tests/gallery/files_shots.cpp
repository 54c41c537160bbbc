// The open and save page where the platform has no file dialog, on a folder made for the shot.
#include "gallery.h"

#include "core/utils/translations.h"
#include "screens/files/file_chooser_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "support/test_environment.h"
#include "widgets/confirm_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// A documents folder as a user has one, in this process's own home: galleries running side by side
// would empty each other's folder in a shared temporary place.
QString documents()
{
    const QString folder = QDir(zelvo::test::testHome()).filePath(QStringLiteral("gallery-files/Documents"));
    QDir(folder).removeRecursively();
    QDir dir;
    dir.mkpath(folder);
    for (const char *sub : {"Backups", "Work"})
        dir.mkpath(QDir(folder).filePath(QString::fromLatin1(sub)));
    const QDateTime when(QDate(2026, 12, 14), QTime(18, 42));
    const struct {
        const char *name;
        int size;
    } files[] = {{"office-key.json", 1840}, {"home-key.json", 1790}, {"zelvo_profile.zelvo", 5412}, {"notes.txt", 312}};
    for (const auto &f : files) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(f.name)));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(f.size, 'x'));
        file.flush();
        file.setFileTime(when, QFileDevice::FileModificationTime);
    }
    return folder;
}

FileChooserScreen *chooser(gallery::Stage &stage, zelvo::FileChooser::Mode mode, const QString &title)
{
    Navigator::instance().clear();
    Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")));
    auto *screen = new FileChooserScreen({mode, title, documents(), QStringLiteral("office-key.json"), QStringLiteral("json")});
    Navigator::instance().push(FileChooserScreen::makeRoute(screen));
    stage.load("import Zelvomesh\nMain {}");
    stage.advance(500);
    return screen;
}

} // namespace

ZELVO_GALLERY_SHOT("file-chooser-open", [](gallery::Stage &s) {
    chooser(s, zelvo::FileChooser::Mode::open, Utils::getString("select_file"));
});
ZELVO_GALLERY_SHOT("file-chooser-save", [](gallery::Stage &s) {
    chooser(s, zelvo::FileChooser::Mode::save, Utils::getString("save_trenvik_key"));
});
ZELVO_GALLERY_SHOT("file-chooser-replace", [](gallery::Stage &s) {
    chooser(s, zelvo::FileChooser::Mode::save, Utils::getString("save_trenvik_key"))->save();
    s.advance(500);
});
