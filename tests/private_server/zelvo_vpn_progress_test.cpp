// The start of a private server on the virtual clock against the stand-in: ticks, the server
// looked up from the 3rd or 5th tick, the exit node made, the end at the public-IP match, the
// rotation's wrap, a rebuild in the middle and the bounded wait.
#include "private_server_fixture.h"

namespace {

// The tick that finds the server asks the backend to route this device through it after its
// slow steps, before the tick after the next one.
struct StartCase {
    const char *region;
    qint64 serverDelayMs;
    double foundFromSeconds; // the tick that finds it
};

} // namespace

TEST_F(PrivateServerTest, AStartFindsTheServerFromTheThresholdTickRoutesThroughItAndEndsAtTheIpMatch)
{
    const StartCase cases[] = {
        {"do-nyc1", 0, 21},      // quick start: the 3rd tick (21.01 > 20)
        {"us-east1", 0, 35},     // standard: the 5th tick (35.01 > 35; the 4th, 28.01, is not)
        {"us-east1", 60000, 63}, // up after 60 s: the first tick after it
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.region + std::string(" ") + std::to_string(c.serverDelayMs));
        setServerDelay(c.serverDelayMs);
        ZelvoVPNScreen *screen = mountScreen();
        CountryRegionModelPtr region;
        for (const auto &group : screen->allGroups())
            for (const auto &r : group->regions)
                if (r->regionName == QLatin1String(c.region))
                    region = r;
        ASSERT_TRUE(region);
        zelvo::test::runTask(screen->confirmStartVPN(region));
        ASSERT_TRUE(confirmTopDialog());
        const qint64 started = clock.elapsedMs();
        EXPECT_TRUE(screen->starting());
        EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Progress);
        EXPECT_EQ(screen->quickStart(), QString::fromLatin1(c.region).startsWith(QStringLiteral("do-")));

        ASSERT_TRUE(waitUntil([this] { return !requests("useExitNode").empty(); }));
        const double foundAt = (clock.elapsedMs() - started) / 1000.0;
        // Ticks are 7 s apart: asked by the tick that finds the server, before the second one after.
        EXPECT_GE(foundAt, c.foundFromSeconds);
        EXPECT_LT(foundAt, c.foundFromSeconds + 14);

        ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }));
        const QString serverID = screen->server()->deviceID;
        const Json used = requests("useExitNode");
        ASSERT_FALSE(used.empty());
        EXPECT_EQ(used.back()["request"]["exitNodeDeviceID"], serverID.toStdString());
        EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
        EXPECT_TRUE(screen->usingExitNode());
        EXPECT_EQ(AppState::vpnStartElapsedSeconds, 0.01);
        EXPECT_EQ(AppState::vpnStartMessageIndex, 0);
        EXPECT_FALSE(screen->rotationPending());
        EXPECT_EQ(videos.size(), 1); // the first connection ever
        EXPECT_EQ(videos.value(0), PromoVideoType::connected);

        // Over: once the last slow steps are done, no tick asks for the public IP any more.
        runFor(30000);
        backend.clearLog();
        runFor(30000);
        EXPECT_TRUE(requests("getDevicePublicIP").empty());

        // Ready for the next case: the server goes.
        zelvo::test::runTask(Utils::hardStopExitNode(true));
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().removeDevice(serverID, AppState::userCurrentNetwork->networkSetupResponse)));
        zelvo::test::runTask(ApiCaller::shared().listGroups());
    }
}

TEST_F(PrivateServerTest, MessagesRotateWithTheRingAndARebuildKeepsTheProgress)
{
    setServerDelay(24LL * 3600 * 1000); // it never comes up here
    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    EXPECT_EQ(screen->message(), QStringLiteral("preparing_your_server"));

    // A tick fades the message out; the swap a second later shows the next one with the ring.
    runFor(7000);
    EXPECT_EQ(screen->messageOpacity(), 0.0);
    EXPECT_EQ(screen->messageIndex(), 0);
    runFor(1000);
    EXPECT_EQ(screen->messageOpacity(), 1.0);
    EXPECT_EQ(screen->messageIndex(), 1);
    EXPECT_DOUBLE_EQ(screen->progress(), 7.01 / 230);

    ASSERT_TRUE(waitUntil([screen] { return screen->messageIndex() == 6; }));
    EXPECT_DOUBLE_EQ(AppState::vpnStartElapsedSeconds, 42.01);
    EXPECT_EQ(AppState::vpnStartMessageIndex, 6);

    // The screen is rebuilt: the new one shows message 6 and the ring at once and goes on.
    screen->dispose();
    auto *again = new ZelvoVPNScreen(false, std::nullopt, true);
    screens << again;
    again->mount();
    EXPECT_TRUE(again->starting());
    EXPECT_EQ(again->messageIndex(), 6);
    EXPECT_EQ(again->message(), QStringLiteral("decrypting_the_keys"));
    EXPECT_DOUBLE_EQ(again->progress(), 42.01 / 230);
    ASSERT_TRUE(waitUntil([again] { return again->messageIndex() == 7; }));
    EXPECT_DOUBLE_EQ(again->elapsedSeconds(), 49.01);
}

TEST_F(PrivateServerTest, TheSwapAfterTheLastMessageStartsTheRingOver)
{
    setServerDelay(24LL * 3600 * 1000);
    AppState::vpnStartMessageIndex = 33;
    AppState::vpnStartElapsedSeconds = 231.01;
    ZelvoVPNScreen *screen = mountScreen();
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Progress);
    EXPECT_EQ(screen->message(), QStringLiteral("privacy_takes_time_nfinishing_your_secure_setup_now"));
    // Up to the swap itself: the tick at 7 s fades the message out, the swap a second later.
    ASSERT_TRUE(waitUntil([screen] { return screen->messageIndex() == 0; }, 8100));
    EXPECT_EQ(screen->messageIndex(), 0);
    EXPECT_DOUBLE_EQ(screen->elapsedSeconds(), 0.01);
    EXPECT_DOUBLE_EQ(screen->progress(), 0.01 / 230);
    EXPECT_EQ(AppState::vpnStartMessageIndex, 0);
    EXPECT_DOUBLE_EQ(AppState::vpnStartElapsedSeconds, 0.01);
    EXPECT_TRUE(screen->starting());
}

TEST_F(PrivateServerTest, ARefusedStartReturnsToTheRegions)
{
    ZelvoVPNScreen *screen = mountScreen();
    backend.fault(Json{{"kind", "error"}, {"function", "startZelvoVPNServer"}, {"text", "quota"}, {"count", -1}});
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }));
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
    EXPECT_EQ(snackBars.last(), QStringLiteral("failed_to_start_the_vpn_server"));
    EXPECT_FALSE(screen->rotationPending());
}

TEST_F(PrivateServerTest, AStartThatNeverEndsGivesUpAfterItsBoundAndOffersTheServer)
{
    qputenv("ZELVOMESH_PRIVATE_SERVER_START_TIMEOUT_MS", "120000");
    zelvo::reloadSettings();
    // The server comes up, but the backend never routes this device through it.
    backend.fault(Json{{"kind", "error"}, {"function", "useExitNode"}, {"text", "busy"}, {"count", -1}});
    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    const qint64 started = clock.elapsedMs();
    ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }));
    // The first tick at or after the bound gives up (126 s), never a tick later.
    EXPECT_GE(clock.elapsedMs() - started, 120000);
    EXPECT_LT(clock.elapsedMs() - started, 128000);
    EXPECT_EQ(snackBars.last(), QStringLiteral("failed_to_start_the_vpn_server"));
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    EXPECT_FALSE(screen->rotationPending());
    EXPECT_EQ(AppState::vpnStartMessageIndex, 0);
}

TEST_F(PrivateServerTest, InANetworkOfThreeDevicesOrMoreTheServerIsStillAskedToRouteThisDevice)
{
    for (const char *nickname : {"Laptop", "Phone"})
        backend.control(Json{{"op", "addDevice"}, {"networkID", networkID.toStdString()}, {"nickname", nickname}});
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
    clock.setAutoAdvance(true);
    zelvo::test::runTask(Utils::checkToUpdateWGConfig());
    clock.setAutoAdvance(false);
    ASSERT_GE(AppState::userCurrentNetwork->networkSetupResponse->wgConfig->peers.size(), 2);
    backend.clearLog();

    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    // Found on the 5th tick, routed by the next ones: well before the bound.
    ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }, 120000));
    EXPECT_FALSE(requests("useExitNode").empty());
    EXPECT_TRUE(screen->usingExitNode());
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    EXPECT_TRUE(snackBars.isEmpty()) << snackBars.join('|').toStdString();
}

TEST_F(PrivateServerTest, ACancelRemovesTheServerBeingStartedOrSaysWhyTheStartGoesOn)
{
    setServerDelay(60000);
    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    ASSERT_TRUE(waitUntil([this] { return !requests("getDevicePublicIP").empty(); }));
    runFor(7000);

    // The backend keeps the server: the start goes on, and says why it did not stop.
    backend.fault(Json{{"kind", "error"}, {"function", "deviceRemove"}, {"text", "busy"}});
    zelvo::test::runTask(screen->cancelStart());
    EXPECT_EQ(snackBars.value(snackBars.size() - 1), QStringLiteral("failed_to_stop_vpn_server"));
    EXPECT_TRUE(screen->starting());
    EXPECT_FALSE(screen->cancelling());
    EXPECT_TRUE(screen->rotationPending());

    const Json started = requests("startZelvoVPNServer");
    ASSERT_EQ(started.size(), 1u);
    zelvo::test::runTask(screen->cancelStart());
    const Json removed = requests("deviceRemove");
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1]["request"]["deviceID"], removed[0]["request"]["deviceID"]);
    EXPECT_FALSE(screen->starting());
    EXPECT_FALSE(screen->rotationPending());
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
    EXPECT_EQ(AppState::vpnStartMessageIndex, 0);

    // The server never comes up, and nothing watches for it any more.
    runFor(60000);
    backend.clearLog();
    runFor(30000);
    EXPECT_TRUE(requests("getDevicePublicIP").empty());
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
    for (const DevicePtr &device : AppState::userDevices->devices)
        EXPECT_FALSE(device->isVPN);
}

TEST_F(PrivateServerTest, AResumedStartWithoutATickEndsAtItsBoundOrByItsCancel)
{
    qputenv("ZELVOMESH_PRIVATE_SERVER_START_TIMEOUT_MS", "120000");
    zelvo::reloadSettings();
    // A start carried over by the app-wide values into a network without its setup record.
    const NetworkSetupResponsePtr setup = AppState::userCurrentNetwork->networkSetupResponse;
    AppState::userCurrentNetwork->networkSetupResponse.reset();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "bound");
        clearSnackBars();
        AppState::vpnStartMessageIndex = 4;
        AppState::vpnStartElapsedSeconds = 28.01;
        const qint64 mounted = clock.elapsedMs();
        ZelvoVPNScreen *screen = mountScreen();
        ASSERT_TRUE(screen->starting());
        if (cancel)
            zelvo::test::runTask(screen->cancelStart());
        ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }, 130000));
        if (cancel) {
            EXPECT_LT(clock.elapsedMs() - mounted, 60000);
            EXPECT_TRUE(snackBars.isEmpty()) << snackBars.join('|').toStdString();
        } else {
            EXPECT_GE(clock.elapsedMs() - mounted, 120000);
            EXPECT_EQ(snackBars.value(0), QStringLiteral("failed_to_start_the_vpn_server"));
        }
        EXPECT_FALSE(screen->rotationPending());
        EXPECT_EQ(AppState::vpnStartMessageIndex, 0);
        screen->dispose();
    }
    AppState::userCurrentNetwork->networkSetupResponse = setup;
}

TEST_F(PrivateServerTest, AStartEndsWithItsFailureWhenItsServerIsRemovedElsewhere)
{
    // The server comes up, but the backend never routes this device through it.
    backend.fault(Json{{"kind", "error"}, {"function", "useExitNode"}, {"text", "busy"}, {"count", -1}});
    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    ASSERT_TRUE(confirmTopDialog());
    // Found by a tick that looks for it. The listing the start's own reset makes runs beside the
    // start's request and may already hold the new server, at a moment no tick would notice a removal.
    ASSERT_TRUE(waitUntil([screen] {
        return screen->server() && AppState::vpnStartElapsedSeconds > ZelvoVPNScreen::standardThreshold;
    }));
    const QString serverID = screen->server()->deviceID;

    // Another administrator's device destroys it.
    backend.control(Json{{"op", "removeDevice"}, {"networkID", networkID.toStdString()}, {"deviceID", serverID.toStdString()}});
    const qint64 removedAt = clock.elapsedMs();
    ASSERT_TRUE(waitUntil([screen] { return !screen->starting(); }, 60000));
    EXPECT_LT(clock.elapsedMs() - removedAt, 30000);
    EXPECT_EQ(snackBars.value(snackBars.size() - 1), QStringLiteral("failed_to_start_the_vpn_server"));
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
    EXPECT_FALSE(screen->server());
    EXPECT_FALSE(screen->rotationPending());
}
