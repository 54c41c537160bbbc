#pragma once
// The network page as the tabs hold it, over a network of this user at the stand-in backend, on
// the virtual clock. The page's tunnel calls go to a fake; the core's tunnel restarts to a fake
// channel and its internet checks to a fake ping tool, so nothing leaves loopback.

#include "onboarding/onboarding_fixture.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/reachability/reachability.h"
#include "core/security/stored_preferences.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_page/network_page_routes.h"
#include "screens/network_page/page_sheets.h"
#include "screens/network_page/page_tunnels.h"
#include "screens/network_page/zelvomesh_page.h"
#include "shell/my_app.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"
#include "widgets/loading_indicator_dialog.h"

#include <QElapsedTimer>

class FakePageTunnels final : public PageTunnels {
public:
    static qint64 now() { return zelvo::scheduler().monotonicMs(); }
    QCoro::Task<bool> isVPNConnected() override
    {
        checks.push_back(now());
        co_return connected;
    }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr) override
    {
        starts.push_back(now());
        co_return true;
    }
    QCoro::Task<bool> getTunnelConnected() override
    {
        pings.push_back(now());
        co_return gatewayAnswers;
    }
    QCoro::Task<bool> stopTunnel(std::optional<QString> networkID) override
    {
        stopped << networkID.value_or(QString());
        co_return true;
    }

    bool connected = true;
    bool gatewayAnswers = true;
    std::vector<qint64> checks;
    std::vector<qint64> starts;
    std::vector<qint64> pings;
    QStringList stopped;
};

class NetworkPageTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
        Utils::setIsFromChinaCache(false);
        Utils::exitNodeFetchFailures = 0;
        Elements::snackBarShowing = false;
        channel = std::make_shared<zelvo::test::FakeVpnChannel>();
        WindowsVpnPlugin::setChannel(channel);
        PageTunnels::setInstance(&pageTunnels);
        makeAccount();
        setup = makeNetwork();
        ASSERT_TRUE(setup);
        networkID = *setup->networkID;

        QObject::connect(&SnackBarMessenger::instance(), &SnackBarMessenger::currentChanged, &recorder, [this] {
            if (SnackBarMessenger::instance().visible())
                snackBars << SnackBarMessenger::instance().text();
        });
        QObject::connect(&ToastMessenger::instance(), &SnackBarMessenger::currentChanged, &recorder, [this] {
            if (ToastMessenger::instance().visible())
                toasts << ToastMessenger::instance().text();
        });
        NetworkContainerScreen::makeHomeTab = &ZelvomeshPage::makeRoute;
    }
    void TearDown() override
    {
        Navigator::instance().clear();
        MyApp::instance().restart();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NetworkContainerScreen::makeHomeTab = nullptr;
        NetworkPageRoutes::exitNodeScreen = nullptr;
        NetworkPageRoutes::hubSelection = nullptr;
        NetworkPageRoutes::networkSwitcher = nullptr;
        NetworkPageRoutes::joinAnotherNetwork = nullptr;
        PageTunnels::setInstance(nullptr);
        WindowsVpnPlugin::setChannel(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        AppContexts::pendingAddDeviceLink.reset();
        ToastMessenger::instance().clear();
        Elements::snackBarShowing = false;
        OnboardingTest::TearDown();
    }

    // The tabs on the navigator with the given tab current, the root built and the page's first
    // refresh done. The devices the stand-in lists are in the tunnel already (as a refresh before
    // this one would have left it), so the refreshes find nothing to change and wait for nothing.
    // Without `listedBefore` the page arrives as it does after the creation: no device list yet.
    ZelvomeshPage *openPage(TabsEnum tab = TabsEnum::home, bool listedBefore = true)
    {
        if (listedBefore) {
            clock.setAutoAdvance(true);
            EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
            zelvo::test::runTask(Utils::checkToUpdateWGConfig());
            clock.setAutoAdvance(false);
        }
        channel->calls.clear();

        AppState::currentTab = tab;
        mountedAt = clock.elapsedMs();
        Navigator::instance().push(NetworkContainerScreen::makeRoute());
        container = topScreen<NetworkContainerScreen>();
        MyApp::instance().mount();
        MyApp::instance().built();
        page = qobject_cast<ZelvomeshPage *>(container->homeTab()->screen());
        EXPECT_TRUE(page);
        drain();
        return page;
    }

    // Virtual time since the page was mounted.
    qint64 sinceMount() const { return clock.elapsedMs() - mountedAt; }

    // Runs the event loop in real time until the page has no backend work under way that a real
    // answer could end: work left waiting on the virtual clock goes on only as time moves.
    void drain()
    {
        QElapsedTimer real;
        real.start();
        do {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.settle();
        } while (page && page->backendCallsInFlight() > 0 && clock.realWaitsUnderWay() > 0 && real.elapsed() < 20000);
        clock.runDue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Moves virtual time on to `ms` after now, timer by timer, each at its own deadline, letting
    // the backend answer in real time in between.
    void advance(qint64 ms)
    {
        const qint64 end = clock.elapsedMs() + ms;
        drain();
        while (clock.hasPending() && clock.nextDeadlineMs() <= end) {
            clock.advanceToNext();
            drain();
        }
        clock.advanceBy(end - clock.elapsedMs());
        drain();
    }

    int requests(const std::string &function) { return calls(function); }

    // The last request the stand-in received for the function (its opened map).
    Json lastRequest(const std::string &function)
    {
        Json found;
        for (const Json &entry : backend.control(Json{{"cmd", "log"}}).value("requests", Json::array()))
            if (entry.value("function", std::string()) == function)
                found = entry.value("request", Json());
        return found;
    }

    // A device of another user in the network; its id.
    QString addDevice(Json extra = Json::object())
    {
        Json command = {{"op", "addDevice"}, {"networkID", networkID.toStdString()}};
        command.update(extra);
        const Json added = backend.control(command);
        return QString::fromStdString(added["device"]["deviceID"].get<std::string>());
    }

    Json stateOfNetwork()
    {
        for (const Json &network : backend.control(Json{{"op", "state"}}).value("networks", Json::array()))
            if (network.value("networkID", std::string()) == networkID.toStdString())
                return network;
        return {};
    }

    bool stateHasDevice(const QString &id)
    {
        for (const Json &d : stateOfNetwork().value("devices", Json::array()))
            if (d.value("deviceID", std::string()) == id.toStdString())
                return true;
        return false;
    }

    bool listHasDevice(const QString &id) const
    {
        for (const PageRow &row : page->list()->rows())
            if (!row.isHub && row.card.deviceID == id)
                return true;
        return false;
    }

    QObject recorder;
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel;
    zelvo::test::FakePingRunner pings;
    FakePageTunnels pageTunnels;
    NetworkSetupResponsePtr setup;
    QString networkID;
    QPointer<NetworkContainerScreen> container;
    qint64 mountedAt = 0;
    QPointer<ZelvomeshPage> page;
    QStringList snackBars;
    QStringList toasts;
};
