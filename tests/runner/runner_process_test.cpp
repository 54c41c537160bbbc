// The runner program itself, started as a child process from a folder laid out as installed:
// zelvomesh beside data/app.so (the test application).
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/child_output.h"

namespace {

using testsupport::finish;
using testsupport::waitForLine;

// Each test gets a fresh temporary folder holding a copy of the runner binary named zelvomesh and
// an empty data folder, so the application library can be placed or left out per test.
class RunnerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVOMESH_BINARY), program()));
        // The copy is made owner-executable so a process can be started from it.
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder.path()).mkdir(QStringLiteral("data"));
    }

    QString program() const { return folder.filePath(QStringLiteral("zelvomesh")); }

    // Places the given library as data/app.so beside the copied program.
    void installApp(const QString &library)
    {
        ASSERT_TRUE(QFile::copy(library, folder.filePath(QStringLiteral("data/app.so"))));
    }

    // Started with stdin open: the test application ends when it closes.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QStringList &extraEnvironment = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window be created without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Each extra entry is NAME=VALUE split at the first '='; section from 1 to the end keeps
        // the rest, so a value that itself holds '=' stays whole.
        for (const QString &entry : extraEnvironment)
            environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process->setProcessEnvironment(environment);
        process->start(program(), arguments);
        // EXPECT rather than ASSERT because this helper returns a value; a failed start is
        // recorded and the test goes on with that process.
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QTemporaryDir folder;
};

TEST_F(RunnerProcessTest, ShowsTheWindowForItsFirstFrameAndRefusesASecondInstance)
{
    installApp(QStringLiteral(TEST_APP_LIBRARY));
    auto first = start({QStringLiteral("--watch-stdin"), QStringLiteral("a"), QString::fromUtf8("\xc3\xbc")});
    QByteArray out;
    ASSERT_TRUE(waitForLine(*first, out, "window: ")) << out.constData() << first->readAllStandardError().constData();
    // The arguments after the program name, as UTF-8: "a" and the two bytes of "ü".
    EXPECT_TRUE(out.contains("arguments: 2d2d77617463682d737464696e 61 c3bc")) << out.constData();
    // Shown once the application's root is there, and nothing rendered before: the first frame
    // is the one on screen.
    ASSERT_TRUE(waitForLine(*first, out, "first frame: ")) << out.constData();
    // The position of "window shown" orders it against the first-frame line: the frame reported
    // visible must come after the window was shown.
    const qsizetype shown = out.indexOf("window shown");
    ASSERT_GE(shown, 0) << out.constData();
    EXPECT_GT(out.indexOf("first frame: visible"), shown) << out.constData();
    EXPECT_FALSE(out.contains("first frame: hidden")) << out.constData();
    EXPECT_TRUE(out.contains("window: zelvomesh at 10,10 size 1280x720")) << out.constData();

    // Started while the first runs: it must exit with code 1 and print no arguments line, and the
    // first must keep running.
    auto second = start({});
    EXPECT_EQ(finish(*second), 1);
    EXPECT_TRUE(second->readAllStandardError().contains("ZelvoNetwork is already running."));
    EXPECT_FALSE(second->readAllStandardOutput().contains("arguments:"));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Closing stdin ends the first instance, which watches stdin; a clean end is code 0.
    first->closeWriteChannel();
    EXPECT_EQ(finish(*first), 0);
    // Once the first has ended, a new one starts.
    auto third = start({QStringLiteral("--watch-stdin")});
    QByteArray thirdOut;
    EXPECT_TRUE(waitForLine(*third, thirdOut, "window shown")) << thirdOut.constData();
    third->closeWriteChannel();
    EXPECT_EQ(finish(*third), 0);
}

TEST_F(RunnerProcessTest, PlacesTheWindowByTheMonitorsDpi)
{
    installApp(QStringLiteral(TEST_APP_LIBRARY));
    // A scale of 1.5 stands for a 144-DPI monitor.
    auto process = start({QStringLiteral("--watch-stdin")}, {QStringLiteral("QT_SCALE_FACTOR=1.5")});
    QByteArray out;
    ASSERT_TRUE(waitForLine(*process, out, "window: ")) << out.constData();
    // Scale 1.5 applied to the unscaled test's 10,10 and 1280x720 gives 15,15 and 1920x1080.
    EXPECT_TRUE(out.contains("window: zelvomesh at 15,15 size 1920x1080")) << out.constData();
    process->closeWriteChannel();
    EXPECT_EQ(finish(*process), 0);
}

TEST_F(RunnerProcessTest, EndsWithCodeOneWithoutUsableApplicationCode)
{
    // Each case withholds usable application code in one way; an empty library means no
    // data/app.so at all.
    struct Case {
        const char *name;
        QString library; // empty: no data/app.so
        QStringList arguments;
    };
    const Case cases[] = {
        {"missing data/app.so", {}, {}},
        {"no entry point", QStringLiteral(TEST_APP_WITHOUT_ENTRY_LIBRARY), {}},
        {"entry point fails", QStringLiteral(TEST_APP_LIBRARY), {QStringLiteral("--fail")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the library a previous case installed, so each case sees only its own.
        QFile::remove(folder.filePath(QStringLiteral("data/app.so")));
        if (!c.library.isEmpty())
            installApp(c.library);
        auto process = start(c.arguments);
        // Every case must end with code 1, never show a window, and report an engine line on
        // standard error.
        EXPECT_EQ(finish(*process), 1);
        EXPECT_FALSE(process->readAllStandardOutput().contains("window shown"));
        EXPECT_TRUE(process->readAllStandardError().contains("engine: ")) << c.name;
    }
}

} // namespace
