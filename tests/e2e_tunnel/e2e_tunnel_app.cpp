// Application code (data/app.so) for the end-to-end tunnel test: inside the real runner it makes
// a network on the stand-in backend, has the tunnel manager start its tunnel over the runner's
// channel, checks it, waits for "stop" on standard input, stops it and checks again. Each step
// is one line on standard output. The process ends when standard input closes.
#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/reachability/reachability.h"
#include "core/tunnels/vpn_manager.h"
#include "core/network/api_caller.h"
#include "engine/app_host.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <qcoro/qcorosignal.h>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Standard input, line by line; its end quits the application.
class Input : public QObject {
    Q_OBJECT
public:
    Input() : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                m_notifier.setEnabled(false);
                QCoreApplication::exit(2);
                return;
            }
            emit received(QString::fromUtf8(buffer, int(n)));
        });
    }
signals:
    void received(const QString &text);

private:
    QSocketNotifier m_notifier;
};

Input *g_input = nullptr;

QCoro::Task<> run()
{
    Utils::setIsFromChinaCache(false);
    Utils::generateAndSaveUserKeys();
    AuthService::checkAuthentication();
    const bool handShaken = co_await ApiCaller::shared().processHandShake();
    if (!handShaken) {
        say(QStringLiteral("failed: handshake"));
        QCoreApplication::exit(3);
        co_return;
    }
    const NetworkSetupResponsePtr response = co_await ApiCaller::shared().createNetwork();
    if (!response || !response->networkID || !response->wgConfig || !response->wgConfig->interface) {
        say(QStringLiteral("failed: network"));
        QCoreApplication::exit(3);
        co_return;
    }
    Utils::saveCurrentNetworkWithNetworkSetupResponse(response);
    Utils::saveNetworkForNetworkID(*response->networkID, AppState::userCurrentNetwork);
    // The backend never knows the device's private key.
    if (!response->wgConfig->interface->privateKey)
        response->wgConfig->interface->privateKey = Utils::getUserCurveKeys()->privateKey;
    say(QStringLiteral("network: ") + *response->networkID);

    const bool started = co_await Utils::startTunnelWithConfig(response->wgConfig);
    say(QStringLiteral("started: ") + yesNo(started) + QStringLiteral(" state: ")
        + enumName(VpnManager::instance().state()));
    say(QStringLiteral("connected: ") + yesNo(co_await Utils::isVPNConnected()));

    co_await qCoro(g_input, &Input::received);
    const bool stopped = co_await Utils::stopTunnel();
    say(QStringLiteral("stopped: ") + yesNo(stopped) + QStringLiteral(" state: ")
        + enumName(VpnManager::instance().state()));
    say(QStringLiteral("connected after stop: ") + yesNo(co_await Utils::isVPNConnected()));
    QCoreApplication::exit(0);
}

} // namespace

extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    VpnManager::setUp(host->messenger());
    g_input = new Input;
    [[maybe_unused]] auto task = run();
    return 0;
}

#include "e2e_tunnel_app.moc"
