// End to end on this machine: the runner program with its tunnel plugin (posix layer, stand-in
// WireGuard tool) hosts application code whose tunnel manager starts, checks and stops the
// tunnel of a network made on the stand-in backend.
#include "backend_process.h"

#include "platform/posix/service_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool copyExecutable(const QString &from, const QString &to)
{
    // Makes the target folder first; QFile::copy returns false if the target already exists, so
    // each file is copied once into a fresh folder.
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to)
           && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Reads standard output until a line beginning with `prefix`; gives that line.
QString waitForLine(QProcess &process, QByteArray &seen, const QByteArray &prefix, int ms = 30000)
{
    // seen keeps all output so far, so a line already read by a wait for another prefix is still
    // found here; the result is empty on timeout or when the process exits without printing it.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        for (const QByteArray &line : seen.split('\n')) {
            if (line.startsWith(prefix))
                return QString::fromUtf8(line);
        }
        // Checked after scanning, so output that arrived before the exit is still searched.
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return {};
}

TEST(EndToEndTunnel, RunnerStartsChecksAndStopsTheTunnelOfANewNetwork)
{
    zelvo::test::BackendProcess backend;
    ASSERT_TRUE(backend.isRunning());
    backend.applyToSettings();

    QTemporaryDir folder;
    // The folder holds the runner, the application library under data/app.so and the WireGuard
    // tool under bin.
    ASSERT_TRUE(copyExecutable(QStringLiteral(ZELVOMESH_BINARY), folder.filePath("zelvomesh")));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("data")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(E2E_APP_LIBRARY), folder.filePath("data/app.so")));
    ASSERT_TRUE(copyExecutable(QStringLiteral(STANDIN_WIREGUARD), folder.filePath("bin/wireguard.exe")));
    const QString state = folder.filePath("runner-state");
    QDir().mkpath(folder.filePath("temp"));

    QProcess runner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Runner state, TEMP and APPDATA point into the temporary folder, and the runner runs
    // offscreen without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ZELVOMESH_RUNNER_STATE", state);
    environment.insert("TEMP", folder.filePath("temp"));
    environment.insert("APPDATA", folder.filePath("appdata"));
    runner.setProcessEnvironment(environment);
    runner.start(folder.filePath("zelvomesh"), {});
    ASSERT_TRUE(runner.waitForStarted(5000));

    QByteArray out;
    // mid(9) drops the nine characters of "network: ", leaving the network id, or empty if the
    // line never came.
    const QString network = waitForLine(runner, out, "network: ").mid(9);
    ASSERT_FALSE(network.isEmpty()) << out.toStdString() << runner.readAllStandardError().toStdString();
    EXPECT_EQ(waitForLine(runner, out, "started: "), "started: true state: connected") << out.toStdString();
    EXPECT_EQ(waitForLine(runner, out, "connected: "), "connected: true") << out.toStdString();

    // The runner's plugin wrote the configuration and the stand-in tool installed the service.
    const std::string service = "WireGuardTunnel$zelvo_" + network.toStdString();
    zelvo::platform::posix::ServiceTable table(state.toStdString() + "/services");
    const auto record = table.find(service);
    ASSERT_TRUE(record.has_value()) << service;
    EXPECT_EQ(record->state, zelvo::platform::ServiceState::Running);
    QFile config(folder.filePath("runner-state/wg/zelvo_" + network + ".conf"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray written = config.readAll();
    EXPECT_TRUE(written.startsWith("[Interface]")) << written.toStdString();
    EXPECT_TRUE(written.contains("MTU = 1280")) << written.toStdString();
    config.close();

    // The app waits for any input on standard input before stopping; this line releases it.
    runner.write("stop\n");
    EXPECT_EQ(waitForLine(runner, out, "stopped: "), "stopped: true state: idle") << out.toStdString();
    EXPECT_EQ(waitForLine(runner, out, "connected after stop: "), "connected after stop: false") << out.toStdString();
    EXPECT_FALSE(table.find(service).has_value());
    EXPECT_FALSE(config.exists());

    runner.closeWriteChannel();
    ASSERT_TRUE(runner.waitForFinished(10000));
    // Exit code 0 is the one the app uses after a completed stop, unlike the 2 for closed input or
    // the 3 for a failed setup.
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();

    // Everything went through the runner: the fallback never ran.
    QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
              + "/zelvomesh/logs/vpn_debug.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("VPN_DEBUG: Native Windows VPN result: true\n"));
    EXPECT_TRUE(text.contains("VPN_DEBUG: Stop native Windows VPN result: true\n"));
    EXPECT_FALSE(text.contains("fallback"));
}

} // namespace
