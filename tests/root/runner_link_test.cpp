// Two real runner processes: a second start that carries a link hands it to the first, which
// handles it as a deep link (and posts it), and then ends as a second instance does; also when
// the desktop's xdg-open starts the second one from the application's desktop entry.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/child_output.h"

namespace {

using testsupport::finish;

class RunnerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVOMESH_BINARY), program()));
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder.path()).mkdir(QStringLiteral("data"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DEEP_LINK_APP_LIBRARY), folder.filePath(QStringLiteral("data/app.so"))));
        // The lock and the link endpoint of this test's own "user".
        QDir(folder.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(folder.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString program() const { return folder.filePath(QStringLiteral("zelvomesh")); }

    // Two real instances hand a link over: this test waits longer than the default.
    static bool waitForLine(QProcess &process, QByteArray &seen, const QByteArray &text)
    {
        return testsupport::waitForLine(process, seen, text, 15000);
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")));
        process->setProcessEnvironment(environment);
        process->start(program(), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(RunnerLinkTest, ASecondStartsLinkReachesTheRunningInstanceWhichPostsIt)
{
    const QString startLink = QStringLiteral("zelvomesh://add/FIRSTSTART01");
    auto first = start({startLink});
    QByteArray out;
    ASSERT_TRUE(waitForLine(*first, out, "listening")) << out.constData() << first->readAllStandardError().constData();
    // The link the application was started with is handled too.
    ASSERT_TRUE(waitForLine(*first, out, "posted " + startLink.toUtf8())) << out.constData();

    const QString link = QStringLiteral("zelvomesh://add/ABCDEFGHJKLM");
    auto second = start({link});
    EXPECT_EQ(finish(*second), 1);
    EXPECT_TRUE(second->readAllStandardError().contains("ZelvoNetwork is already running."));
    EXPECT_TRUE(waitForLine(*first, out, "posted " + link.toUtf8())) << out.constData();

    // A second start without a link changes nothing in the first.
    auto third = start({});
    EXPECT_EQ(finish(*third), 1);
    first->waitForReadyRead(300);
    out += first->readAllStandardOutput();
    EXPECT_EQ(out.count("posted "), 2) << out.constData();
    EXPECT_EQ(first->state(), QProcess::Running);

    first->closeWriteChannel();
    EXPECT_EQ(finish(*first), 0);
}

namespace {

// Runs a program to its end with `environment`; its standard output.
QByteArray run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const int code = finish(process);
    if (exitCode)
        *exitCode = code;
    return process.readAllStandardOutput();
}

} // namespace

TEST_F(RunnerLinkTest, XdgOpenOfALinkReachesTheRunningInstanceThroughTheDesktopEntry)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgOpen.isEmpty() || xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";

    // A desktop of this test's own, without a desktop session: the entry that scripts/run
    // writes is its only application.
    QDir home(folder.path());
    ASSERT_TRUE(home.mkpath(QStringLiteral("share/applications")) && home.mkpath(QStringLiteral("config")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // xdg-open asks for a scheme's handler only where there is a display; the instances draw
    // offscreen all the same.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));

    const QByteArray entry = run(QStringLiteral(ZELVO_SOURCE_DIR "/scripts/desktop-entry"),
                                 {program(), QStringLiteral(ZELVO_SOURCE_DIR "/assets/images/zelvo_mark.svg")}, environment);
    ASSERT_TRUE(entry.contains("\nExec=" + program().toUtf8() + " %u\n")) << entry.constData();
    QFile file(folder.filePath(QStringLiteral("share/applications/zelvomesh.desktop")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size());
    file.close();
    int code = -1;
    run(xdgMime, {QStringLiteral("default"), QStringLiteral("zelvomesh.desktop"), QStringLiteral("x-scheme-handler/zelvomesh")},
        environment, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/zelvomesh")},
                  environment).trimmed(), "zelvomesh.desktop");
    EXPECT_EQ(run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/https")},
                  environment).trimmed(), "") << "the application is no https handler, even without a browser";

    // The running instance lives on the same desktop.
    auto first = std::make_unique<QProcess>();
    first->setProcessEnvironment(environment);
    first->start(program(), {});
    ASSERT_TRUE(first->waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(waitForLine(*first, out, "listening")) << out.constData() << first->readAllStandardError().constData();
    const QString link = QStringLiteral("zelvomesh://add/XDGOPEN12345");
    QProcess opener;
    opener.setProcessEnvironment(environment);
    opener.start(xdgOpen, {link});
    // The instance it starts hands the link over and ends as a second instance does.
    EXPECT_TRUE(opener.waitForFinished(15000));
    // (Its exit code is the second instance's, 1, which xdg-open reports as a failed action.)
    EXPECT_FALSE(opener.readAllStandardError().contains("Permission denied"));
    EXPECT_TRUE(waitForLine(*first, out, "posted " + link.toUtf8()))
        << out.constData() << opener.readAllStandardOutput().constData();

    first->closeWriteChannel();
    EXPECT_EQ(finish(*first), 0);
}
