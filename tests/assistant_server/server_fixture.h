#pragma once
// A network of this user's own at the stand-in, the virtual clock moved on by the tests, fake
// tunnels and pings, and a mounted stand-in for the assistant home screen that records what the
// sequences ask of it.

#include "backend_process.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/reachability/reachability.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/state/app_state.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/translations.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"
#include "tunnels/qt_printers.h"
#include "widgets/elements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

class HomeStandIn : public ScreenState {
public:
    using ScreenState::ScreenState;
};

struct TypedLine {
    qint64 atMs;
    QString text;
    bool replace;
    std::optional<double> spacingBefore;
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        wipe();
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        Utils::setIsFromChinaCache(false);
        Utils::exitNodeFetchFailures = 0;
        Utils::generateAndSaveUserKeys();
        AuthService::checkAuthentication();
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
        const NetworkSetupResponsePtr setup = zelvo::test::runTask(ApiCaller::shared().createNetwork());
        ASSERT_TRUE(setup && setup->networkID && setup->wgConfig);
        Utils::saveCurrentNetworkWithNetworkSetupResponse(setup);
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(*setup->networkID, AppState::userCurrentNetwork));
        networkID = *setup->networkID;
        channel = std::make_shared<zelvo::test::FakeVpnChannel>();
        WindowsVpnPlugin::setChannel(channel);
        SnackBarMessenger::instance().attach();
        QObject::connect(&SnackBarMessenger::instance(), &SnackBarMessenger::currentChanged, &observer, [this] {
            if (SnackBarMessenger::instance().visible())
                snackBars << SnackBarMessenger::instance().text();
        });
        home.mount();
        QObject::connect(&typewriter, &ZelvoMarkdownTypewriterController::lineSent, &observer,
                         [this](const ZelvoMarkdownLine &line) {
                             typed.push_back({clock.elapsedMs(), line.message, line.replace, line.spacingBefore});
                         });
        for (auto *scene : {&serverScene, &vmScene})
            QObject::connect(scene, &ZelvoAnimationController::changed, &observer, [this, scene] {
                if (scene->currentAnimation() && (plays[scene].empty() || plays[scene].back() != *scene->currentAnimation()))
                    plays[scene].push_back(*scene->currentAnimation());
            });
        backend.clearLog();
    }

    // The last animation played on the scene (the player ends most of them after 3 s).
    std::optional<AvatarAnimation> lastPlayed(ZelvoAnimationController &scene)
    {
        const auto &list = plays[&scene];
        return list.empty() ? std::nullopt : std::optional<AvatarAnimation>(list.back());
    }

    void TearDown() override
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowsVpnPlugin::setChannel(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        Elements::snackBarShowing = false;
        wipe();
    }

    static void wipe()
    {
        zelvo::SecureStore::shared().removeAll();
        zelvo::SecureStore::shared().removeBackup();
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        AppState::resetAllFields();
    }

    // One round of the loop: due timers run and the answers under way come in, the clock
    // standing still.
    void spin()
    {
        clock.runDue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.settle();
    }

    // Runs the loop until `done`, virtual time moving on by 100 ms a round once the answers under
    // way are in, at most 30 s of real time. It returns only once the answers under way are in.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        for (;;) {
            spin();
            if (done())
                return true;
            if (real.elapsed() >= 30000)
                return false;
            clock.advanceBy(100);
        }
    }

    // Lets `ms` of virtual time pass in steps of 100 ms.
    void runFor(qint64 ms)
    {
        const qint64 end = clock.elapsedMs() + ms;
        while (clock.elapsedMs() < end) {
            spin();
            clock.advanceBy(std::min<qint64>(100, end - clock.elapsedMs()));
        }
        spin();
    }

    int requests(const std::string &function)
    {
        int n = 0;
        for (const Json &r : backend.requests())
            n += r.value("function", std::string()) == function ? 1 : 0;
        return n;
    }

    // The first time the text was typed, -1 when never.
    qint64 typedAt(const QString &text) const
    {
        for (const auto &line : typed)
            if (line.text == text)
                return line.atMs;
        return -1;
    }

    static QString tr(const char *key) { return Utils::getString(QString::fromLatin1(key)); }

    // A server started for this network that came up; with `used`, this device routes through it.
    QString bringUpServer(bool used)
    {
        backend.control({{"op", "set"}, {"serverReadyDelayMs", 0}, {"serverRoutesStarter", used}});
        EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("europe-west3"))));
        EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
        const DevicePtr server = zelvo::test::runTask(Utils::getVPNDevice());
        EXPECT_TRUE(server);
        backend.clearLog();
        return server ? server->deviceID : QString();
    }

    static CountryRegionModelPtr region(const QString &name)
    {
        if (AppState::allVMRegions)
            for (const auto &r : *AppState::allVMRegions)
                if (r->regionName == name)
                    return r;
        return nullptr;
    }

    zelvo::test::VirtualScheduler clock;
    zelvo::test::BackendProcess backend;
    zelvo::test::FakePingRunner ping;
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel;
    QObject observer;
    QString networkID;
    HomeStandIn home;
    ZelvoMarkdownTypewriterController typewriter;
    ZelvoAnimationController serverScene;
    ZelvoAnimationController vmScene;
    std::vector<TypedLine> typed;
    std::map<ZelvoAnimationController *, std::vector<AvatarAnimation>> plays;
    QStringList snackBars;
};
