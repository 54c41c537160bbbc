// Makes a network at the backend that the environment names and stores it for this user as the
// creation screen does, so that the application's next start opens the tabs without a tap. The
// arguments: the start tab ("home", "vpn" or "settings"), the VPN mode ("zelvo" or "avatar") and,
// optionally, "onboarded" for an assistant whose onboarding is over. With the one argument "list"
// it instead lists the stored current network twice and prints the milliseconds of the second
// (the device-list benchmark's floor: the listing itself, its connection made).
// For the idle and device-list benchmarks (scripts/bench-idle, scripts/bench-list); prints the
// network's id and exits 0 once stored.
#include "core/network/api_caller.h"
#include "core/reachability/reachability.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

QCoro::Task<> run(TabsEnum tab, VpnTypeEnum vpnType, bool onboarded)
{
    Utils::setIsFromChinaCache(false);
    AuthService::checkAuthentication();
    Utils::generateAndSaveUserKeys();
    const bool handshake = co_await ApiCaller::shared().processHandShake();
    NetworkSetupResponsePtr reply;
    if (handshake)
        reply = co_await ApiCaller::shared().createNetwork();
    if (!reply || !reply->networkID || !reply->wgConfig || !reply->wgConfig->interface) {
        std::fprintf(stderr, "bench_network_state: no network from the backend (handshake %d, reply %d)\n",
                     int(handshake), int(bool(reply)));
        QCoreApplication::exit(1);
        co_return;
    }
    reply->wgConfig->interface->privateKey = Utils::getUserCurveKeys()->privateKey;
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = reply->networkID;
    network->deviceID = reply->deviceID;
    network->friendlyName = reply->networkName;
    network->networkSetupResponse = reply;
    const bool stored = Utils::saveNetworkForNetworkID(*reply->networkID, network)
                        && Utils::saveCurrentNetworkWithNetworkSetupResponse(reply)
                        && Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true) && Utils::saveTab(tab)
                        && Utils::saveVpnType(vpnType)
                        && (!onboarded || Utils::saveOnboardingState(OnboardingState::onboardingComplete));
    if (stored)
        std::printf("%s\n", qPrintable(*reply->networkID));
    QCoreApplication::exit(stored ? 0 : 1);
}

QCoro::Task<> listOnce()
{
    Utils::setIsFromChinaCache(false);
    AuthService::checkAuthentication();
    Utils::loadNetworkMap();
    const ZelvoNetworkModelPtr network = Utils::getUserNetworkStoredData();
    if (!network) {
        std::fprintf(stderr, "bench_network_state: no stored network\n");
        QCoreApplication::exit(1);
        co_return;
    }
    Utils::saveCurrentNetwork(network);
    co_await ApiCaller::shared().listGroups();
    QElapsedTimer elapsed;
    elapsed.start();
    const auto hubs = co_await ApiCaller::shared().listGroups();
    std::printf("%lld\n", elapsed.elapsed());
    QCoreApplication::exit(hubs ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("list")) {
        QTimer::singleShot(0, [] { [[maybe_unused]] auto task = listOnce(); });
        return app.exec();
    }
    const QString tab = arguments.value(1, QStringLiteral("home"));
    const QString mode = arguments.value(2, QStringLiteral("zelvo"));
    const TabsEnum startTab = tab == QLatin1String("vpn")        ? TabsEnum::vpn
                              : tab == QLatin1String("settings") ? TabsEnum::settings
                                                                 : TabsEnum::home;
    const bool onboarded = arguments.value(3) == QLatin1String("onboarded");
    const VpnTypeEnum vpnType = mode == QLatin1String("avatar") ? VpnTypeEnum::avatar : VpnTypeEnum::zelvo;
    QTimer::singleShot(0, [=] { [[maybe_unused]] auto task = run(startTab, vpnType, onboarded); });
    return app.exec();
}
