/*
 * Provides a test base that, before each test, prepares a signed-in user talking to a backend
 * process and undoes all of it afterwards. SetUp points settings at the backend, loads English
 * texts, wipes stored state, installs a fake VPN channel with the tunnel and backend hooks,
 * records each visible snack bar text into snackBars, then generates user keys and completes the
 * handshake. The helpers then drive that backend: makeNetwork creates and stores a current
 * network, addDevice adds a device to it through the backend's control call, listDevices refreshes
 * app state, and requestsOf filters the backend's request log. TearDown clears the navigator and
 * snack bars, runs pending timers, resets the hooks and overrides set up here, and wipes again.
 */
#pragma once
// A user with an account and networks at the stand-in backend, on the virtual clock (moving on
// by itself while a flow waits), tunnels going to a fake channel and pings to a fake tool.
// Snack bars are recorded as they show.

#include "backend_process.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/network/api_caller_operations_hooks.h"
#include "core/reachability/reachability.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/identity_hooks.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/state/app_state.h"
#include "core/tunnels/vpn_manager.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/translations.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"
#include "widgets/elements.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

class NetworkScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below talks to the backend process, so the test stops here if it is not
        // running.
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        loadEnglishTexts();
        // Wiped before as well as after, so a test starts from empty stores even when an earlier
        // run stopped before its TearDown.
        wipe();
        // The cached endpoint, the region cache and the exit node failure count persist across
        // tests and are reset so one test's outcome cannot carry into the next.
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        Utils::setIsFromChinaCache(false);
        Utils::exitNodeFetchFailures = 0;
        channel = std::make_shared<zelvo::test::FakeVpnChannel>();
        WindowsVpnPlugin::setChannel(channel);
        zelvo::tunnelHooks().stopTunnel = &Utils::stopTunnel;
        zelvo::tunnelHooks().stopAllTunnels = &Utils::stopAllTunnels;
        zelvo::installBackendOperationHooks();
        Elements::snackBarShowing = false;
        SnackBarMessenger::instance().attach();
        // recorder serves as the connection's context so TearDown can cut just this connection; a
        // change that leaves the bar hidden records nothing.
        QObject::connect(&SnackBarMessenger::instance(), &SnackBarMessenger::currentChanged, &recorder, [this] {
            if (SnackBarMessenger::instance().visible())
                snackBars << SnackBarMessenger::instance().text();
        });
        Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
        Utils::generateAndSaveUserKeys();
        AuthService::checkAuthentication();
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
        // Auto-advance is switched on only here, so setup finishes before virtual time starts
        // moving by itself.
        clock.setAutoAdvance(true);
    }
    void TearDown() override
    {
        Navigator::instance().clear();
        // Disconnected first, so the clear below cannot add anything to snackBars.
        QObject::disconnect(&SnackBarMessenger::instance(), nullptr, &recorder, nullptr);
        SnackBarMessenger::instance().clear();
        // Due timers and deferred deletes run while the channel and hooks are still installed, so
        // objects finishing their work still find them.
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowsVpnPlugin::setChannel(nullptr);
        zelvo::tunnelHooks() = {};
        zelvo::backendHooks() = {};
        Utils::setIsFromChinaCache(std::nullopt);
        Utils::setTranslationsMap(std::nullopt);
        Utils::overrideSystemLocaleName(std::nullopt);
        Elements::snackBarShowing = false;
        wipe();
    }

    // The messages as an English-speaking user reads them.
    static void loadEnglishTexts()
    {
        QFile file(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Utils::setTranslationsMap(Json::parse(file.readAll().toStdString()));
        Utils::overrideSystemLocaleName(QStringLiteral("en_GB"));
    }

    static void wipe()
    {
        zelvo::SecureStore::shared().removeAll();
        zelvo::SecureStore::shared().removeBackup();
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        AppState::resetAllFields();
    }

    // A new network of this user at the stand-in, stored and current as creation leaves it.
    QString makeNetwork(const QString &friendlyName = {})
    {
        NetworkSetupResponsePtr setup = zelvo::test::runTask(ApiCaller::shared().createNetwork());
        EXPECT_TRUE(setup && setup->networkID && setup->wgConfig);
        if (!setup || !setup->networkID)
            return {};
        if (setup->wgConfig && setup->wgConfig->interface)
            setup->wgConfig->interface->privateKey = Utils::getUserCurveKeys()->privateKey;
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = setup->networkID;
        network->deviceID = setup->deviceID;
        // An empty friendlyName keeps the name the backend returned.
        network->friendlyName = friendlyName.isEmpty() ? setup->networkName : std::optional<QString>(friendlyName);
        network->networkSetupResponse = setup;
        EXPECT_TRUE(Utils::saveNetworkForNetworkID(*setup->networkID, network));
        // Made current from the record just stored in userNetworkMap rather than from the local
        // object.
        EXPECT_TRUE(Utils::saveCurrentNetwork(AppState::userNetworkMap->value(*setup->networkID)));
        return *setup->networkID;
    }

    // Another device of the current network; its id.
    QString addDevice(Json options = Json::object())
    {
        // The caller's options pass through, but op and networkID overwrite any given; with no
        // current network the id sent is empty.
        options["op"] = "addDevice";
        options["networkID"] = AppState::currentNetworkID().value_or(QString()).toStdString();
        const Json added = backend.control(options);
        return QString::fromStdString(added["device"]["deviceID"].get<std::string>());
    }

    // The network page's refresh: the device list and the hubs from the backend.
    void listDevices() { ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups())); }

    static DevicePtr deviceById(const QString &id)
    {
        // Null when no device list has been loaded yet or when no device has that id.
        if (AppState::userDevices)
            for (const DevicePtr &device : AppState::userDevices->devices)
                if (device->deviceID == id)
                    return device;
        return nullptr;
    }

    // The requests of one function the stand-in received since the last clear.
    std::vector<Json> requestsOf(const std::string &function)
    {
        std::vector<Json> found;
        // Only requests since the last clearLog are in the log; a request with no function field
        // counts as an empty name and never matches a non-empty one.
        for (const Json &r : backend.requests())
            if (r.value("function", std::string()) == function)
                found.push_back(r);
        return found;
    }

    void flush()
    {
        // Timers, then posted events, then timers again, because events handled in between can
        // schedule more due work.
        clock.runDue();
        QCoreApplication::processEvents();
        clock.runDue();
    }

    zelvo::test::VirtualScheduler clock;
    zelvo::test::BackendProcess backend;
    zelvo::test::FakePingRunner ping;
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel;
    QObject recorder;
    QStringList snackBars;
};
