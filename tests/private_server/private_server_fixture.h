#pragma once
// A fresh installation with a network of its own at the stand-in backend, virtual time moved on
// by the tests, tunnels and pings faked. The stand-in's clock follows the virtual one, so a
// private server comes up after its delay in virtual time.

#include "backend_process.h"

#include "core/base/settings.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/state/app_state.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/reachability/reachability.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class PrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        wipe();
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        Utils::setIsFromChinaCache(false);
        Utils::exitNodeFetchFailures = 0;
        WindowsVpnPlugin::setChannel(channel);
        SnackBarMessenger::instance().attach();
        QObject::connect(&SnackBarMessenger::instance(), &SnackBarMessenger::currentChanged, &observer, [this] {
            if (SnackBarMessenger::instance().visible())
                snackBars << SnackBarMessenger::instance().text();
        });
        setServerDelay(0);
        // The backend's time is the virtual clock alone: real time spent on loopback replies would
        // bring a server up early against the ticks.
        backend.control(Json{{"op", "set"}, {"clockFrozen", true}});

        Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
        AuthService::checkAuthentication();
        Utils::generateAndSaveUserKeys();
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
        const NetworkSetupResponsePtr setup = zelvo::test::runTask(ApiCaller::shared().createNetwork());
        ASSERT_TRUE(setup && setup->networkID);
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = setup->networkID;
        network->deviceID = setup->deviceID;
        network->friendlyName = setup->networkName;
        network->networkSetupResponse = setup;
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(*setup->networkID, network));
        ASSERT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(setup));
        networkID = *setup->networkID;
        backend.clearLog();
    }

    void TearDown() override
    {
        for (auto &screen : screens)
            if (screen) {
                screen->dispose();
                delete screen.data();
            }
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        observer.disconnect();
        QObject::disconnect(&SnackBarMessenger::instance(), nullptr, &observer, nullptr);
        Elements::snackBarShowing = false;
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowsVpnPlugin::setChannel(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        qunsetenv("ZELVOMESH_PRIVATE_SERVER_START_TIMEOUT_MS");
        zelvo::reloadSettings();
        wipe();
    }

    static void wipe()
    {
        zelvo::SecureStore::shared().removeAll();
        zelvo::SecureStore::shared().removeBackup();
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        AppState::resetAllFields();
        AppState::currentTab = TabsEnum::unknown;
    }

    void setServerDelay(qint64 ms) { backend.control(Json{{"op", "set"}, {"serverReadyDelayMs", ms}}); }

    // The tab's screen, mounted, its regions loaded.
    ZelvoVPNScreen *mountScreen(bool selectionMode = false)
    {
        auto *screen = new ZelvoVPNScreen(selectionMode, std::nullopt, !selectionMode);
        screens << screen;
        screen->mount();
        EXPECT_TRUE(waitUntil([screen] { return screen->firstLoadDone(); }));
        return screen;
    }

    // Runs the event loop until `done`, virtual time moving on by 100 ms each round once the
    // answers under way are in, at most `virtualLimitMs` of virtual and 60 s of real time. A
    // help video that opens is recorded and, unless `skipVideos` is off, skipped as a person would.
    // It returns only once the answers under way are in, so what the test does next never races a
    // request.
    bool waitUntil(const std::function<bool()> &done, qint64 virtualLimitMs = 15 * 60 * 1000)
    {
        QElapsedTimer real;
        real.start();
        const qint64 until = clock.elapsedMs() + virtualLimitMs;
        for (;;) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.settle();
            if (Route *top = Navigator::instance().top())
                if (auto *video = qobject_cast<PromoVideoPlayer *>(top->screen()); video && video != lastVideo) {
                    lastVideo = video;
                    videos << video->type();
                    if (skipVideos)
                        video->skip();
                }
            if (done())
                return true;
            if (real.elapsed() >= 60000 || clock.elapsedMs() >= until)
                return false;
            QThread::usleep(300);
            clock.advanceBy(100);
            unforwardedMs += 100;
            if (unforwardedMs >= 1000) {
                backend.control(Json{{"op", "advanceClock"}, {"ms", unforwardedMs}});
                unforwardedMs = 0;
            }
        }
    }
    void runFor(qint64 ms)
    {
        const qint64 until = clock.elapsedMs() + ms;
        waitUntil([&] { return clock.elapsedMs() >= until; }, ms + 100);
    }

    // The confirmation on top of the navigator, confirmed.
    bool confirmTopDialog()
    {
        Route *top = Navigator::instance().top();
        auto *dialog = top ? qobject_cast<ConfirmDialog *>(top->screen()) : nullptr;
        if (!dialog)
            return false;
        dialog->confirm();
        return true;
    }

    // Only the messenger's next snack bar is seen, at once.
    void clearSnackBars()
    {
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
        snackBars.clear();
    }

    Json requests(const std::string &function)
    {
        Json found = Json::array();
        for (const Json &entry : backend.requests())
            if (entry.value("function", std::string()) == function)
                found.push_back(entry);
        return found;
    }

    // A server of this network that is up and routes this device, as a finished start leaves it.
    QString runningServerUsedByThisDevice(const char *region = "europe-west3")
    {
        const VirtualMachinePtr vm = zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QString::fromLatin1(region)));
        EXPECT_TRUE(vm && vm->deviceID);
        const QString serverID = vm && vm->deviceID ? *vm->deviceID : QString();
        EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
        EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(serverID)));
        clock.setAutoAdvance(true);
        zelvo::test::runTask(Utils::updateToShowUsingExitNode());
        clock.setAutoAdvance(false);
        backend.clearLog();
        return serverID;
    }

    zelvo::test::VirtualScheduler clock;
    zelvo::test::BackendProcess backend;
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel = std::make_shared<zelvo::test::FakeVpnChannel>();
    zelvo::test::FakePingRunner ping;
    QObject observer;
    QList<QPointer<ZelvoVPNScreen>> screens;
    QStringList snackBars;
    QList<PromoVideoType> videos;
    QPointer<PromoVideoPlayer> lastVideo;
    bool skipVideos = true;
    QString networkID;
    qint64 unforwardedMs = 0;
};
