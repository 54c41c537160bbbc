/*
 * Starts the test backend as a child process and talks to it over its standard streams. The
 * constructor passes the options as arguments and starts the process. It then reads one
 * "listening" line per origin, the main one first and the relays after it, and loads the server's
 * public keys from the state directory. applyToSettings exports the endpoints, CA file and keys as
 * environment variables and reloads the settings. control writes one JSON command per line and
 * reads exactly one line back, so commands and answers stay paired in order. postRaw sends a bare
 * JSON POST without the app's client.
 */
#include "backend_process.h"

#include "core/base/settings.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

namespace zelvo::test {

QCoro::Task<RawReply> postRaw(QString url, QByteArray body, QByteArray userHeader, QString caFile)
{
    // The manager lives in the coroutine frame, so it stays alive across the co_await until the
    // reply has finished.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-zelvo-userid", userHeader);
    request.setTransferTimeout(10000);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!caFile.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(tls);
    QNetworkReply *reply = nam.post(request, body);
    co_await reply;
    RawReply r;
    // The status stays 0 when no HTTP answer arrived.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    r.error = reply->error();
    reply->deleteLater();
    co_return r;
}

QString BackendProcess::program() { return QStringLiteral(ZELVO_BACKEND_PROGRAM); }

BackendProcess::BackendProcess() : BackendProcess(Options{}) {}

BackendProcess::BackendProcess(Options options)
{
    // With no state directory given, the temporary directory is used.
    m_stateDir = options.stateDir.isEmpty() ? m_tempDir.path() : options.stateDir;
    m_process.setReadChannel(QProcess::StandardOutput);
    // Standard error goes straight to the test's output, so standard output carries only the
    // listener lines and the command answers.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--state-dir"), m_stateDir, QStringLiteral("--relays"),
                     QString::number(options.relays)};
    if (options.port > 0)
        args << QStringLiteral("--port") << QString::number(options.port);
    if (!options.seedFile.isEmpty())
        args << QStringLiteral("--seed") << options.seedFile;
    // Networks on loopback (127.N.0.0/16), so a gateway that a test pings is this machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("ZELVO_BACKEND_NETWORK_BASE")))
        env.insert(QStringLiteral("ZELVO_BACKEND_NETWORK_BASE"), QStringLiteral("127"));
    m_process.setProcessEnvironment(env);
    m_process.start(program(), args);
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "backend did not start: " << m_process.errorString().toStdString();
        return;
    }
    // The loop runs relays + 1 times: with two relays it reads three lines, the main origin and
    // then the two relays.
    for (int i = 0; i <= options.relays; ++i) {
        QByteArray line;
        if (!readLine(line) || !line.startsWith("listening ")) {
            ADD_FAILURE() << "backend did not list its listeners: " << line.toStdString();
            stop();
            return;
        }
        // mid(10) drops the 10 characters of "listening ".
        m_origins << QString::fromUtf8(line.mid(10));
    }
    QFile keys(m_stateDir + QStringLiteral("/server-keys.json"));
    if (keys.open(QIODevice::ReadOnly)) {
        // Parsing without exceptions means a missing or broken key file just leaves both keys
        // empty.
        const Json j = Json::parse(keys.readAll().toStdString(), nullptr, false);
        if (j.is_object()) {
            m_x25519Public = QString::fromStdString(j.value("x25519Public", ""));
            m_ed25519Public = QString::fromStdString(j.value("ed25519Public", ""));
        }
    }
}

BackendProcess::~BackendProcess() { stop(); }

bool BackendProcess::isRunning() const
{
    return m_process.state() == QProcess::Running && !m_origins.isEmpty();
}

QStringList BackendProcess::relayEndpoints() const
{
    QStringList out;
    // Starting at 1 skips the main origin, and each relay gets "/app" appended.
    for (int i = 1; i < m_origins.size(); ++i)
        out << m_origins[i] + QStringLiteral("/app");
    return out;
}

void BackendProcess::applyToSettings() const
{
    qputenv("ZELVOMESH_MAIN_ENDPOINT", mainEndpoint().toUtf8());
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", relayEndpoints().join(QLatin1Char(',')).toUtf8());
    qputenv("ZELVOMESH_CA_FILE", caFile().toUtf8());
    qputenv("ZELVOMESH_SERVER_X25519_PUBLIC_KEY", m_x25519Public.toUtf8());
    qputenv("ZELVOMESH_SERVER_ED25519_PUBLIC_KEY", m_ed25519Public.toUtf8());
    // The settings are reloaded after the variables are set, so they read the new values.
    zelvo::reloadSettings();
}

bool BackendProcess::readLine(QByteArray &line)
{
    // No time limit: a busy machine can take many seconds to run a huge command, and an answer
    // given up on would be read as the next command's. A stand-in that hangs meets the test's
    // own time-out. Waiting here also writes what is left of the command.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(-1);
    }
    line = m_process.readLine().trimmed();
    return true;
}

Json BackendProcess::control(const Json &command)
{
    if (m_process.state() != QProcess::Running)
        return Json{{"ok", false}, {"error", "backend not running"}};
    m_process.write(QByteArray::fromStdString(command.dump() + "\n"));
    QByteArray line;
    if (!readLine(line))
        return Json{{"ok", false}, {"error", "the stand-in ended without an answer"}};
    const Json answer = Json::parse(line.toStdString(), nullptr, false);
    // Any line that does not parse as JSON becomes an error answer instead of an exception.
    return answer.is_discarded() ? Json{{"ok", false}, {"error", "answer is not JSON"}} : answer;
}

void BackendProcess::fault(Json command)
{
    // The command is always sent as a fault, whatever its cmd field held.
    command["cmd"] = "fault";
    const Json answer = control(command);
    EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
}

Json BackendProcess::requests()
{
    const Json answer = control(Json{{"cmd", "log"}});
    return answer.value("requests", Json::array());
}

void BackendProcess::clearLog() { control(Json{{"cmd", "clearLog"}}); }

void BackendProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing standard input asks the process to end. If it has not exited after 5 s it is
    // terminated, and after another 5 s it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    // -1 records a crash or kill in place of an exit code.
    m_exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

} // namespace zelvo::test
