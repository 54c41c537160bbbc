/*
 * Builds, for each test, a temporary folder holding the folders b, A and old.json, the files
 * z.txt, key.json, a10.json, a2.json and .hidden.json, and A/inner.txt. Locale and translations
 * are fixed to English. chooseInto awaits FileChooserScreen::choose and stores its answer, while
 * shown finds the chooser on top of the navigator. TearDown clears the navigator and runs due
 * work, so that pending choices end before the folder goes away.
 */
#pragma once
// A folder of the test's own with folders and files in it, and the chooser run as the
// application runs it: pushed on the navigator, its answer awaited.

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "screens/files/file_chooser_screen.h"
#include "shell/navigator.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace zelvo::test {

using Choice = std::optional<std::optional<QString>>;

// Choice stays empty until choose returns. It then holds the chosen path, or an empty inner
// optional when the choice was cancelled.
inline QCoro::Task<> chooseInto(FileChooser::Request request, Choice *choice)
{
    *choice = co_await FileChooserScreen::choose(std::move(request));
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
        ASSERT_TRUE(dir.isValid());
        QDir top(dir.path());
        for (const char *folder : {"b", "A", "old.json"})
            ASSERT_TRUE(top.mkdir(QString::fromLatin1(folder)));
        for (const char *file : {"z.txt", "key.json", "a10.json", "a2.json", ".hidden.json"})
            write(top.filePath(QString::fromLatin1(file)));
        write(top.filePath(QStringLiteral("A/inner.txt")));
    }
    void TearDown() override
    {
        Navigator::instance().clear();
        // Running due work after the clear lets any awaiting chooseInto resume.
        clock.runDue();
    }
    static void write(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    FileChooser::Request request(FileChooser::Mode mode, const QString &proposed = {}, const QString &type = {}) const
    {
        return {mode, QStringLiteral("Title"), dir.path(), proposed, type};
    }
    static FileChooserScreen *shown()
    {
        Route *top = Navigator::instance().top();
        // Returns nullptr when the navigator is empty or its top screen is not a chooser.
        return top ? qobject_cast<FileChooserScreen *>(top->screen()) : nullptr;
    }
    static QStringList names(FileChooserScreen &screen)
    {
        QStringList list;
        for (int row = 0; row < screen.entries()->count(); ++row)
            list << screen.entries()->at(row)->name;
        return list;
    }

    QTemporaryDir dir;
    VirtualScheduler clock;
};

} // namespace zelvo::test
