/*
 * Exercises FileLogger's asynchronous log and readLog against the real log file, running each
 * coroutine to completion with runTask and fixing timestamps through a VirtualScheduler. The
 * fixture deletes the log file before and after each test, so each case starts with no file, and
 * contents() reads the raw bytes for checks that bypass readLog. The cases cover the placeholder
 * text before any write, the timestamp format, the order of overlapping appends, emptying once the
 * file exceeds maxSizeBytes, and how append and read failures surface.
 */
#include "core/events/file_logger.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using zelvo::test::runTask;
using zelvo::test::VirtualScheduler;

namespace {

// runTask never returns when the task throws, so the failure is caught inside a coroutine.
QCoro::Task<std::string> failureOf(QCoro::Task<> task)
{
    // A failing append is expected to throw std::runtime_error, and its message is returned for
    // the test to check; a task that completes yields an empty string instead.
    try {
        co_await task;
    } catch (const std::runtime_error &error) {
        co_return error.what();
    }
    co_return std::string();
}

class FileLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(FileLogger::logFilePath()); }
    void TearDown() override { QFile::remove(FileLogger::logFilePath()); }

    static QByteArray contents()
    {
        QFile file(FileLogger::logFilePath());
        // A missing or unreadable file gives an empty array, so checks on it fail on their content
        // rather than on the open.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(FileLoggerTest, ReadBeforeFirstLogAndLinesWithLocalTimeStamp)
{
    // SetUp has just deleted the file, so readLog returns this placeholder rather than an empty
    // string.
    EXPECT_EQ(runTask(FileLogger::readLog()), QStringLiteral("No logs found yet."));
    EXPECT_TRUE(FileLogger::logFilePath().endsWith(QStringLiteral("/logs.txt")));

    // Virtual time is pinned to a fixed UTC instant so the first line's stamp can be predicted,
    // while the logger writes it in local time.
    VirtualScheduler clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC));
    runTask(FileLogger::log(QStringLiteral("Starting export")));
    clock.advanceBy(1000);
    runTask(FileLogger::log(QStringLiteral("Done ✓")));

    // Stepping back the 1000 ms advanced above recovers the moment of the first log, formatted as
    // local time with milliseconds.
    const QString local = clock.localNow().addMSecs(-1000).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    const QString text = runTask(FileLogger::readLog());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Two lines that each end in a newline split into three parts, and the last one is empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("[%1] Starting export").arg(local));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] Done ✓")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] )")).match(lines[1]).hasMatch());
    EXPECT_EQ(lines[2], QString());
}

// All 50 calls are started before the scheduler runs, so their writes overlap; runUntilIdle drains
// them and the later runTask calls only collect the results.
TEST_F(FileLoggerTest, OverlappingCallersAppendWholeLinesInCallOrder)
{
    VirtualScheduler clock;
    std::vector<QCoro::Task<>> pending;
    for (int i = 0; i < 50; ++i)
        pending.push_back(FileLogger::log(QStringLiteral("line %1").arg(i)));
    clock.runUntilIdle();
    for (auto &task : pending)
        runTask(std::move(task));
    const QList<QByteArray> lines = contents().split('\n');
    // 50 newline-terminated lines split into 51 parts, so an interleaved or lost line changes the
    // count.
    ASSERT_EQ(lines.size(), 51);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("] line %1").arg(i).toUtf8())) << lines[i].toStdString();
}

TEST_F(FileLoggerTest, EmptiedOnlyOnceGrownPastTheCap)
{
    const QString path = FileLogger::logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds exactly maxSizeBytes bytes, the boundary between kept and emptied.
        file.write(QByteArray(FileLogger::maxSizeBytes, 'x'));
    }
    // Exactly at the cap: kept, the line goes after it.
    runTask(FileLogger::log(QStringLiteral("over the cap")));
    const QString line = QStringLiteral("over the cap");
    EXPECT_GT(QFileInfo(path).size(), FileLogger::maxSizeBytes);
    EXPECT_TRUE(contents().startsWith("xxxx"));
    EXPECT_TRUE(contents().endsWith(line.toUtf8() + '\n'));

    // Past the cap: the next append empties the file first.
    runTask(FileLogger::log(QStringLiteral("fresh start")));
    const QByteArray after = contents();
    EXPECT_TRUE(after.startsWith('['));
    EXPECT_TRUE(after.endsWith("] fresh start\n"));
    EXPECT_EQ(after.count('\n'), 1);
}

TEST_F(FileLoggerTest, FailedAppendReachesTheCaller)
{
    // A folder where the file should be makes every append fail.
    const QString path = FileLogger::logFilePath();
    // A directory created at the log file's own path makes opening it as a file fail, for both the
    // append and the read.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_NE(runTask(failureOf(FileLogger::log(QStringLiteral("lost")))), std::string());
    EXPECT_TRUE(runTask(FileLogger::readLog()).startsWith(QStringLiteral("Failed to read log file: ")));
    // TearDown's QFile::remove can't delete a directory, so it is removed here.
    QDir(path).removeRecursively();
}
