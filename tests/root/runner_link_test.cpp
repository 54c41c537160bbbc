// Two real runner processes: a second start that carries a link hands it to the first, which
// handles it as a deep link (and posts it), and then ends as a second instance does.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
