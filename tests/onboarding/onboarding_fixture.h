#pragma once
// A fresh installation per test: empty stores and state, the stand-in backend as the endpoint,
// virtual time moved on by the tests and fake tunnels.

#include "backend_process.h"

#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/state/app_state.h"
#include "screens/onboarding/onboarding_tunnels.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "widgets/elements.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>

class FakeTunnels final : public OnboardingTunnels {
public:
    QCoro::Task<bool> getTunnelConnected() override { co_return connected; }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config) override
    {
        started.push_back(config);
        co_return startResult;
    }
    QCoro::Task<bool> stopTunnel(QString networkID) override
    {
        if (stopTakesMs > 0)
            co_await zelvo::sleep(stopTakesMs);
        stopped.push_back(networkID);
        if (whenStopped)
            whenStopped(networkID);
        co_return true;
    }
    QCoro::Task<bool> stopAllTunnels() override
    {
        ++stoppedAll;
        co_return true;
    }

    bool connected = true;
    bool startResult = true;
    std::vector<WgConfigModelPtr> started;
    QStringList stopped;
    int stoppedAll = 0;
    // A stop's own time on the virtual clock, and what runs once it ended.
    qint64 stopTakesMs = 0;
    std::function<void(const QString &)> whenStopped;
};

class OnboardingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        wipe();
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        OnboardingTunnels::setInstance(&tunnels);
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
    }
    void TearDown() override
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OnboardingTunnels::setInstance(nullptr);
        AppContexts::pendingOrvellaPassCode.reset();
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

    // Runs the event loop until `done`, virtual time moving on by 100 ms each round once the
    // answers under way are in, at most 20 s of real time. It returns only once the answers under
    // way are in.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        for (;;) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.settle();
            if (done())
                return true;
            if (real.elapsed() >= 20000)
                return false;
            QThread::usleep(500);
            clock.advanceBy(100);
        }
    }

    template <typename T>
    static T *topScreen()
    {
        Route *top = Navigator::instance().top();
        return top ? qobject_cast<T *>(top->screen()) : nullptr;
    }

    // An installation after an earlier run: the wipe done, an account, keys and the handshake.
    void makeAccount()
    {
        Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
        AuthService::checkAuthentication();
        Utils::generateAndSaveUserKeys();
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
    }

    // ... with a network of its own, stored and current as creation leaves it.
    NetworkSetupResponsePtr makeNetwork()
    {
        NetworkSetupResponsePtr setup = zelvo::test::runTask(ApiCaller::shared().createNetwork());
        EXPECT_TRUE(setup && setup->networkID);
        if (!setup || !setup->networkID)
            return setup;
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = setup->networkID;
        network->deviceID = setup->deviceID;
        network->friendlyName = setup->networkName;
        network->networkSetupResponse = setup;
        EXPECT_TRUE(Utils::saveNetworkForNetworkID(*setup->networkID, network));
        EXPECT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(setup));
        return setup;
    }

    // The stand-in's log entries of one function (the handshake included).
    int calls(const std::string &function)
    {
        const Json log = backend.control(Json{{"cmd", "log"}}).value("requests", Json::array());
        int n = 0;
        for (const Json &entry : log)
            n += entry.value("function", std::string()) == function ? 1 : 0;
        return n;
    }

    // The stand-in's networks owned by the user.
    int networksOwnedBy(const QString &userID)
    {
        const Json state = backend.control(Json{{"op", "state"}});
        int n = 0;
        for (const Json &network : state.value("networks", Json::array()))
            n += network.value("ownerID", std::string()) == userID.toStdString() ? 1 : 0;
        return n;
    }

    zelvo::test::VirtualScheduler clock;
    zelvo::test::BackendProcess backend;
    FakeTunnels tunnels;
};
