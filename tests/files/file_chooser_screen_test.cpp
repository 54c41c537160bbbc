// The chooser's folder listing, its moves between folders, and what it answers.
#include "files/files_fixture.h"

#include "widgets/confirm_dialog.h"

using namespace zelvo;
using namespace zelvo::test;

// Folders come first, then files. Within each group names are ordered case-insensitively and with
// numbers compared by value, so a2.json comes before a10.json. The hidden .hidden.json is left
// out, and old.json sorts as a folder.
TEST_F(FilesTest, ListsFoldersFirstByNameWithoutHiddenFilesAndSavingOnlyItsOwnType)
{
    FileChooserScreen open(request(FileChooser::Mode::open));
    EXPECT_EQ(open.folderPath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(names(open), (QStringList{"A", "b", "old.json", "a2.json", "a10.json", "key.json", "z.txt"}));
    EXPECT_TRUE(open.entries()->at(0)->isFolder);
    EXPECT_FALSE(open.entries()->at(3)->isFolder);

    FileChooserScreen save(request(FileChooser::Mode::save, QStringLiteral("new.json"), QStringLiteral("json")));
    // In save mode with type "json", z.txt is dropped but every folder stays, including old.json.
    EXPECT_EQ(names(save), (QStringList{"A", "b", "old.json", "a2.json", "a10.json", "key.json"}));
    EXPECT_EQ(save.fileName(), QStringLiteral("new.json"));

    // A folder that is not there starts at the home folder.
    FileChooserScreen nowhere({FileChooser::Mode::open, QStringLiteral("Title"), dir.filePath("gone"), {}, {}});
    EXPECT_EQ(nowhere.folderPath(), QDir::homePath());
}

TEST_F(FilesTest, AFolderOpensAndTheParentRowGoesBackUpToTheRoot)
{
    FileChooserScreen screen(request(FileChooser::Mode::open));
    // Row 0 is the folder A, and opening it moves into the folder.
    screen.openEntry(0);
    EXPECT_EQ(screen.folderName(), QStringLiteral("A"));
    EXPECT_EQ(names(screen), QStringList{"inner.txt"});
    screen.goUp();
    EXPECT_EQ(screen.folderPath(), QDir(dir.path()).absolutePath());
    while (screen.canGoUp())
        screen.goUp();
    EXPECT_EQ(screen.folderPath(), QDir::rootPath());
    // At the root, goUp leaves the path unchanged.
    screen.goUp();
    EXPECT_EQ(screen.folderPath(), QDir::rootPath());
}

TEST_F(FilesTest, TheNameToSaveUnderStaysInTheFolderAndTakesTheTypesExtension)
{
    // Each case maps a typed name to a path in the current folder, or to an empty string when the
    // name is refused. A bare name gets ".json" added, while a name with its own extension keeps
    // it, even ".txt". Surrounding blanks are trimmed. "b" becomes b.json although a folder named
    // b exists. The name of an existing folder, an empty or blank name, ".." and any name
    // containing a slash all give an empty path.
    FileChooserScreen screen(request(FileChooser::Mode::save, {}, QStringLiteral("json")));
    const QDir here(dir.path());
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"key", here.filePath("key.json")},
        {"key.json", here.filePath("key.json")},
        {"  notes.txt ", here.filePath("notes.txt")},
        {"b", here.filePath("b.json")},
        {"old.json", QString()}, // a folder
        {"", QString()},
        {"   ", QString()},
        {"..", QString()},
        {"A/inner.txt", QString()},
        {"../escape.json", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screen.savePathFor(QString::fromLatin1(c.name)), c.path) << c.name;
    // A name with a slash cannot be saved, while a plain new name can.
    screen.setFileName(QStringLiteral("a/b"));
    EXPECT_FALSE(screen.canSave());
    screen.setFileName(QStringLiteral("fresh"));
    EXPECT_TRUE(screen.canSave());
}

TEST_F(FilesTest, OpeningAnswersTheFileTappedAndBackAnswersNothing)
{
    Choice chosen;
    // The outer optional stays empty until the chooser answers.
    QCoro::Task<> opening = chooseInto(request(FileChooser::Mode::open), &chosen);
    ASSERT_TRUE(shown());
    shown()->openEntry(1); // the folder "b": still choosing
    EXPECT_FALSE(chosen);
    shown()->goUp();
    shown()->openEntry(names(*shown()).indexOf("key.json"));
    // Runs the scheduled work, so the awaiting coroutine resumes and writes the answer.
    clock.runDue();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QDir(dir.path()).filePath("key.json"));
    // Answering pops the chooser off the navigator.
    EXPECT_EQ(Navigator::instance().depth(), 0);

    Choice cancelled;
    QCoro::Task<> going = chooseInto(request(FileChooser::Mode::open), &cancelled);
    ASSERT_TRUE(shown());
    shown()->closeRoute();
    clock.runDue();
    ASSERT_TRUE(cancelled);
    // Closing the route answers with no file: the outer optional is set and the inner one is
    // empty.
    EXPECT_EQ(*cancelled, std::nullopt);
}

TEST_F(FilesTest, SavingOverAFileAsksFirstAndAFileTappedGivesItsName)
{
    Choice fresh;
    QCoro::Task<> saving = chooseInto(request(FileChooser::Mode::save, QStringLiteral("new"), QStringLiteral("json")), &fresh);
    // new.json does not exist, so saving answers at once without asking.
    shown()->save();
    clock.runDue();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, QDir(dir.path()).filePath("new.json"));

    Choice replaced;
    QCoro::Task<> replacing = chooseInto(request(FileChooser::Mode::save, QStringLiteral("new"), QStringLiteral("json")), &replaced);
    FileChooserScreen *screen = shown();
    screen->openEntry(names(*screen).indexOf("key.json"));
    // Tapping an existing file in save mode copies its name into the name field.
    EXPECT_EQ(screen->fileName(), QStringLiteral("key.json"));
    screen->save();
    // Saving over an existing file pushes a ConfirmDialog whose message begins with the file's
    // name.
    auto *question = qobject_cast<ConfirmDialog *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->message().startsWith(QStringLiteral("key.json"))) << question->message().toStdString();
    // "Cancel" keeps the chooser open, "Replace" answers the file.
    question->cancel();
    clock.runDue();
    // After "Cancel" the same chooser is on top again and nothing has been answered.
    EXPECT_EQ(shown(), screen);
    EXPECT_FALSE(replaced);
    screen->save();
    question = qobject_cast<ConfirmDialog *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(question);
    question->confirm();
    clock.runDue();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, QDir(dir.path()).filePath("key.json"));
    EXPECT_EQ(Navigator::instance().depth(), 0);
}

// The byte count takes the plural form of the locale. In Russian 1 takes "байт", 2 takes "байта"
// and 5 takes "байт", and 1021 is written with a no-break space as its group separator.
TEST_F(FilesTest, AFilesSizeInBytesTakesThePluralFormOfItsCount)
{
    const struct Case {
        const char *locale;
        int bytes;
        const char *size;
    } cases[] = {
        {"ru_RU", 1, "1 байт"},
        {"ru_RU", 2, "2 байта"},
        {"ru_RU", 5, "5 байт"},
        {"ru_RU", 312, "312 байт"},
        {"ru_RU", 1021, "1\u00a0021 байт"}, // grouped as the language writes numbers
        {"en_GB", 1, "1 byte"},
        {"en_GB", 312, "312 bytes"},
        {"tr_TR", 312, "312 bayt"},
    };
    QTemporaryDir sizes;
    ASSERT_TRUE(sizes.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.bytes));
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        QFile file(QDir(sizes.path()).filePath(QStringLiteral("f.bin")));
        // Truncate rewrites the single file each time, so its size is exactly c.bytes and the
        // folder holds one entry.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        FileChooserScreen screen({FileChooser::Mode::open, QStringLiteral("Title"), sizes.path(), {}, {}});
        ASSERT_EQ(screen.entries()->count(), 1);
        const QString detail = screen.entries()->data(screen.entries()->index(0), FolderEntries::DetailRole).toString();
        // Only the part before the first " · " in the detail text, which is the size, is compared.
        EXPECT_EQ(detail.section(QStringLiteral(" · "), 0, 0).toStdString(), c.size);
    }
}
