/*
 * Tests the Utils desktop helpers against a FakeDesktopServices, which stands in only while it is
 * alive: saving a file through a save dialog, opening links, copying to the clipboard and sharing
 * text. The fake records each request and answers with whatever saveAnswer holds, so a test sets
 * saveAnswer before running the next task. runTask drives each coroutine to its end, and
 * saveResult turns its boolean or its runtime_error into 1, 0 or -1, so the outcomes can be
 * compared as numbers.
 */
#include "support/run_task.h"
#include "utils/fake_desktop_services.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zelvo::LaunchMode;
using zelvo::test::FakeDesktopServices;
using zelvo::test::runTask;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// runTask never returns when the task throws.
QCoro::Task<int> saveResult(QString file, QString title)
{
    try {
        // The await sits inside the try, so a runtime_error thrown by the save is caught here
        // instead of leaving runTask stuck.
        co_return (co_await Utils::shareOrSaveOnWindows(file, title)) ? 1 : 0;
    } catch (const std::runtime_error &) {
        co_return -1;
    }
}

} // namespace

TEST(DesktopServices, SaveOffersTheFilesNameAndTypeAndReplacesTheTarget)
{
    FakeDesktopServices desktop;
    QTemporaryDir folder;
    const QString source = folder.path() + QStringLiteral("/zelvo_profile.json");
    const QString target = folder.path() + QStringLiteral("/chosen.json");
    // The target starts longer than the source, so a copy that failed to replace it would leave
    // the old tail behind.
    writeFile(source, R"({"password":"p","payload":"q"})");
    writeFile(target, "old contents that are longer than the new ones");

    // Cancelled: nothing written.
    EXPECT_EQ(runTask(saveResult(source, QStringLiteral("Save profile"))), 0);
    // The dialog must be offered the title, the source's file name without its folder, and its
    // extension without the dot.
    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(desktop.saveRequests[0].title, QStringLiteral("Save profile"));
    EXPECT_EQ(desktop.saveRequests[0].proposedName, QStringLiteral("zelvo_profile.json"));
    EXPECT_EQ(desktop.saveRequests[0].fileType, QStringLiteral("json"));
    EXPECT_EQ(readFile(target), QByteArray("old contents that are longer than the new ones"));

    desktop.saveAnswer = target;
    EXPECT_EQ(runTask(saveResult(source, QStringLiteral("Save profile"))), 1);
    EXPECT_EQ(readFile(target), readFile(source));

    // Saving over the file itself keeps it.
    desktop.saveAnswer = source;
    EXPECT_EQ(runTask(saveResult(source, QStringLiteral("Save profile"))), 1);
    EXPECT_EQ(readFile(source), QByteArray(R"({"password":"p","payload":"q"})"));

    // A failed copy reaches the caller.
    desktop.saveAnswer = folder.path() + QStringLiteral("/no-such-folder/x.json");
    // A target inside a folder that does not exist makes the copy fail, and so does a missing
    // source; both come back as -1.
    EXPECT_EQ(runTask(saveResult(source, QStringLiteral("Save profile"))), -1);
    desktop.saveAnswer = target;
    EXPECT_EQ(runTask(saveResult(folder.path() + QStringLiteral("/missing.json"), QStringLiteral("t"))), -1);
}

TEST(DesktopServices, OpensOnlyWebAndMailLinks)
{
    FakeDesktopServices desktop;
    // Three links are accepted: https in the default in-app mode, https in external mode, and
    // mailto. The file URL, the custom scheme, javascript, the bare path, the empty string and the
    // hostless https are all dropped.
    Utils::openURL(QStringLiteral("https://www.google.com/"));
    Utils::openURL(QStringLiteral("https://example.org/ip"), LaunchMode::externalApplication);
    Utils::openURL(QStringLiteral("mailto:support@example.org"));
    for (const char *refused : {"file:///C:/Windows/System32/calc.exe", "zelvomesh://open/other", "javascript:alert(1)",
                                "C:\\Windows\\notepad.exe", "", "https://"})
        Utils::openURL(QString::fromLatin1(refused));
    ASSERT_EQ(desktop.opened.size(), 3u);
    EXPECT_EQ(desktop.opened[0].url, QUrl(QStringLiteral("https://www.google.com/")));
    EXPECT_EQ(desktop.opened[0].mode, LaunchMode::inAppBrowserView);
    EXPECT_EQ(desktop.opened[1].mode, LaunchMode::externalApplication);
    EXPECT_EQ(desktop.opened[2].url.scheme(), QStringLiteral("mailto"));
}

TEST(DesktopServices, ClipboardAndShareGoToTheInstalledServices)
{
    {
        FakeDesktopServices desktop;
        Utils::copyToClipboard(QStringLiteral("10.0.0.7"));
        runTask(Utils::shareText(QStringLiteral("zelvomesh://user/add/abc")));
        EXPECT_EQ(desktop.clipboard, QStringLiteral("10.0.0.7"));
        EXPECT_EQ(desktop.shared, QStringList{QStringLiteral("zelvomesh://user/add/abc")});
    }
    // Without installed services everything is a harmless no-op.
    Utils::copyToClipboard(QStringLiteral("x"));
    runTask(Utils::shareText(QStringLiteral("x")));
    // With no fake alive, the save returns false instead of throwing.
    EXPECT_FALSE(runTask(Utils::shareOrSaveOnWindows(QStringLiteral("/nowhere/file.json"), QStringLiteral("t"))));
}
