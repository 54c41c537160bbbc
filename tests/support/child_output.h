// Reading a child program's output in tests that start real processes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

// Reads standard output until a line holding `text` arrives, the child ends or `ms` pass.
inline bool waitForLine(QProcess &process, QByteArray &seen, const QByteArray &text, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < ms && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    seen += process.readAllStandardOutput();
    return seen.contains(text);
}

// The exit code of a child that ended normally, -1 otherwise.
inline int finish(QProcess &process, int ms = 10000)
{
    EXPECT_TRUE(process.waitForFinished(ms));
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace testsupport
