#pragma once
// Starts the stand-in backend for a test: a child process on loopback with its own state folder,
// ended when the helper goes (and by itself when the test process dies, since its standard input
// closes then).

#include "models/json.h"

#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

namespace zelvo::test {

// What a raw request to the stand-in got back.
struct RawReply {
    int status = 0;
    QByteArray body;
    QString contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

// One POST as a client sends it, with `userHeader` as the user id header; the certificates of
// `caFile` are trusted when it is set.
QCoro::Task<RawReply> postRaw(QString url, QByteArray body, QByteArray userHeader, QString caFile);

class BackendProcess {
public:
    struct Options {
        int relays = 4;
        int port = 0;
        QString stateDir; // a fresh temporary folder when empty
        QString seedFile; // control commands run at start (--seed) when set
    };

    // The stand-in's program, for a test that starts it by other means.
    static QString program();

    BackendProcess();
    explicit BackendProcess(Options options);
    ~BackendProcess();
    BackendProcess(const BackendProcess &) = delete;
    BackendProcess &operator=(const BackendProcess &) = delete;

    // Whether it started and printed its listeners.
    bool isRunning() const;

    // The listeners' origins, main first ("https://name:port").
    const QStringList &origins() const { return m_origins; }
    QString mainEndpoint() const { return m_origins.value(0); }
    // The relays as the client addresses them: origin followed by "/app".
    QStringList relayEndpoints() const;
    QString stateDir() const { return m_stateDir; }
    QString caFile() const { return m_stateDir + QStringLiteral("/ca.pem"); }
    QString x25519PublicKey() const { return m_x25519Public; }
    QString ed25519PublicKey() const { return m_ed25519Public; }

    // Points the client's settings (ZELVOMESH_* and zelvo::settings()) at this backend.
    void applyToSettings() const;

    // One control command, answered synchronously ({"ok": ...}): it waits for the answer as long
    // as the stand-in runs.
    Json control(const Json &command);
    // Shorthands: a fault ({"kind", ...} as in the backend's README), the request log.
    void fault(Json command);
    Json requests();
    void clearLog();

    // Ends the process: standard input closed, SIGTERM after a grace period.
    void stop();
    // The exit code after stop() (-1 while running or when it crashed).
    int exitCode() const { return m_exitCode; }
    QProcess &process() { return m_process; }

private:
    bool readLine(QByteArray &line);

    QTemporaryDir m_tempDir;
    QString m_stateDir;
    QProcess m_process;
    QStringList m_origins;
    QString m_x25519Public;
    QString m_ed25519Public;
    int m_exitCode = -1;
};

} // namespace zelvo::test
