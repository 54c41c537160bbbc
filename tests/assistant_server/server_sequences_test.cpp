// The assistant's private-server sequences against the stand-in on the virtual clock: the start
// from the protection choice to the connected card, the monitoring's time-out, pause and use,
// and the removal with its attempts.
#include "server_fixture.h"

#include "core/security/stored_preferences.h"
#include "core/state/user_role.h"
#include "screens/assistant/server/private_server_sequences.h"
#include "screens/assistant/server/protection_choice.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "widgets/confirm_dialog.h"

#include <QPointer>
#include <memory>

namespace {

// Runs PrivateServerSequences against the test backend on the virtual clock, with the fixture's
// home screen, typewriter and both scenes as its host and counters standing in for the host's
// callbacks. Each test reads the typed lines with their virtual times, the snack bars, the
// requests the backend logged and the last animation each scene played. SetUp builds a fresh
// sequences object and loads the regions. TearDown destroys it before the fixture, so no pending
// step outlives the objects it points at. The timesOut helper covers both time-out endings.
// ServerRemovalTest starts every removal test with a server that already routes this device.
class ServerSequencesTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // A fatal failure in the fixture's own SetUp ends here, before any sequences object
        // exists. TearDown's reset of a null unique_ptr does nothing, so that path stays harmless.
        if (HasFatalFailure())
            return;
        // The removal-retry counter is static and so survives from one test to the next. Zeroing
        // it gives every test the full set of removal attempts, and the removal tests check that
        // it is back at 0 afterwards.
        PrivateServerSequences::vpnServerRemovalRetries = 0;
        // The host is the home screen, the typewriter and the two scenes, then five callbacks. The
        // first four count periodic checks started, periodic checks cancelled, welcomes typed and
        // idle disablings; the fifth does nothing.
        sequences = std::make_unique<PrivateServerSequences>(PrivateServerSequences::Host{
            &home, &typewriter, &serverScene, &vmScene,
            [this] { ++periodicChecksStarted; },
            [this] { ++periodicChecksCancelled; },
            [this] { ++welcomesTyped; },
            [this] { ++idleDisabled; },
            [] {},
        });
        sequences->setIsCheckingVpn(false);
        // The region list must come from the backend before any start or picker can use it. A
        // failed fetch stops the test here.
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().getGCPRegions()));
    }
    void TearDown() override
    {
        // Released first because the sequences object holds pointers to the fixture's screen,
        // typewriter and scenes, which the fixture's TearDown disposes.
        sequences.reset();
        ServerFixture::TearDown();
    }

    // The lines typed from `from` on, as texts.
    QStringList textsSince(qint64 from) const
    {
        // Lines come out in typing order, and a line typed exactly at `from` is included.
        QStringList texts;
        for (const auto &line : typed)
            if (line.atMs >= from)
                texts << line.text;
        return texts;
    }

    // A start whose server comes up after `serverReadyDelayMs` and never carries this device's
    // traffic: the monitoring's 37 texts, then its end with `end` typed.
    void timesOut(qint64 serverReadyDelayMs, bool serverExists, const char *end)
    {
        // With serverRoutesStarter false the server never carries this device's traffic, so the
        // monitoring can only end by timing out.
        backend.control({{"op", "set"}, {"serverReadyDelayMs", serverReadyDelayMs}, {"serverRoutesStarter", false}});
        sequences->startConnectionWithRegion(region(QStringLiteral("us-east1")));
        ASSERT_TRUE(waitUntil([&] { return sequences->showTransition(); }));
        // Every time below is measured from the moment the transition scene first shows.
        const qint64 start = clock.elapsedMs();
        // 370 s reaches past the time-out's tick at 357 s and the end's text 2 s later, with
        // margin.
        runFor(370000);

        QStringList progress;
        std::vector<qint64> times;
        for (const QString &key : PrivateServerSequences::monitoringProgressKeys())
            progress << Utils::getString(key);
        QStringList shown;
        for (const auto &line : typed) {
            // Only progress texts from 94 s on are counted, and the connection-status text is left
            // out even when typed, so the list compares with the progress keys alone.
            if (line.atMs - start >= 94000 && progress.contains(line.text)
                && line.text != Utils::getString(QStringLiteral("checking_connection_status"))) {
                shown << line.text;
                times.push_back(line.atMs - start);
            }
        }
        // No progress text before 94 s (the creation's own texts aside), the first at 98 s, the
        // 37th at 350 s; the end's text 2 s after the time-out's tick at 357 s.
        EXPECT_EQ(shown, progress.mid(1)) << "the first progress text is also the creation's last one";
        ASSERT_FALSE(times.empty());
        // The first text at 98 s and the 37th at 350 s put the texts 7 s apart: (350 − 98) / 36 =
        // 7.
        EXPECT_NEAR(double(times.back()), 350000.0, 1000.0);
        // Expected at 357 s + 2 s = 359 s after the start.
        EXPECT_NEAR(double(typedAt(tr(end)) - start), 359000.0, 1000.0);
        // typedAt gives -1 for a text never typed, so this requires that the other ending never
        // appeared.
        for (const char *other : {"connection_timeout_try_again_later", "server_ready_tap_use_server"})
            if (std::string(other) != end)
                EXPECT_EQ(typedAt(tr(other)), -1) << other;
        EXPECT_FALSE(sequences->isMonitoring());
        EXPECT_FALSE(sequences->showTransition());
        // A ready delay of 0 has the server up at once, while an hour's delay never passes within
        // the 370 s run. Either way the start button follows from whether a server exists.
        EXPECT_EQ(sequences->hasVpnDevice(), serverExists);
        EXPECT_EQ(sequences->canStartServer(), !serverExists);
        EXPECT_FALSE(sequences->showConnectedState());
        EXPECT_FALSE(sequences->serverInUse());
        // The periodic checks were started once, when the monitoring ended.
        EXPECT_EQ(periodicChecksStarted, 1);
    }

    std::unique_ptr<PrivateServerSequences> sequences;
    int periodicChecksStarted = 0;
    int periodicChecksCancelled = 0;
    int welcomesTyped = 0;
    int idleDisabled = 0;
};

TEST_F(ServerSequencesTest, FromTheProtectionChoiceToTheConnectedCard)
{
    // The server comes up a minute after the start and routes the device that asked for it.
    backend.control({{"op", "set"}, {"serverReadyDelayMs", 60000}, {"serverRoutesStarter", true}});
    // Marking the protection choice as not skipped makes onProtectMe push the choice screen that
    // the next lines look for.
    Utils::saveProtectionChoiceSkipped(false);

    sequences->onProtectMe();
    spin();
    auto *choice = qobject_cast<AvatarProtectionChoiceScreen *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->isFastMode());
    choice->onDigitalPresenceSelected();
    ASSERT_TRUE(waitUntil([&] { return choice->regionSheet() != nullptr; }));
    auto *sheet = qobject_cast<ProtectionRegionSheet *>(choice->regionSheet()->screen());
    auto *picker = qobject_cast<ZelvoVPNScreen *>(sheet->picker());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->firstLoadDone(); }));
    // Cleared after the picker's first load so that typed[0] is the first line the region tap
    // produces.
    typed.clear();
    picker->tapRegion(QStringLiteral("europe-west3"));
    ASSERT_TRUE(waitUntil([&] { return requests("startZelvoVPNServer") == 1; }));
    // The choice screen and its sheet are gone from the navigator by the time the start request is
    // sent.
    EXPECT_EQ(Navigator::instance().depth(), 0);

    // The choice's text with its city, the request's text right after it.
    ASSERT_GE(typed.size(), 2u);
    QString expected = tr("digital_presence_message");
    // The city shown for europe-west3 goes into the message's {location} placeholder.
    expected.replace(QStringLiteral("{location}"), QStringLiteral("Frankfurt"));
    EXPECT_EQ(typed[0].text, expected);
    // The choice text replaces the line before it. The request text is appended under it with no
    // spacing.
    EXPECT_TRUE(typed[0].replace);
    EXPECT_EQ(typed[1].text, tr("requesting_private_server"));
    EXPECT_FALSE(typed[1].replace);
    EXPECT_FALSE(typed[1].spacingBefore);
    // The chosen region becomes the most recent entry in the recent-region list.
    EXPECT_EQ(Utils::getRecentVpnRegions().value(0).value("regionName", std::string()), "europe-west3");

    ASSERT_TRUE(waitUntil([&] { return sequences->showTransition(); }));
    const qint64 start = clock.elapsedMs();
    EXPECT_TRUE(sequences->showDrone());
    EXPECT_EQ(sequences->selectedRegionIsoCode(), "DE");
    EXPECT_EQ(idleDisabled, 1);

    // The virtual clock reaches 59 s, and the backend's own clock is moved a minute on. The
    // server's one-minute ready delay has then passed for the next check, which the test expects
    // between 63 s and 64 s.
    runFor(59000);
    backend.control({{"op", "advanceClock"}, {"ms", 60000}});
    ASSERT_TRUE(waitUntil([&] { return sequences->showConnectedState(); }));
    // Another 40 s show that none of the creation's later steps are typed once the server has been
    // found.
    runFor(40000);

    // The creation's texts at their times until the check at 63 s found the server; after it
    // the connected card keeps its own words and pose, none of the creation's later steps.
    const std::vector<std::pair<const char *, qint64>> creation = {
        {"zelvo_preparing_server", 0},       {"unboxing_server", 7000},
        {"starting_server_assembly", 14000}, {"optimizing_components", 21000},
        {"assembling_private_server", 28000}, {"checking_the_connection", 35000},
        {"configuring_zelvo_connector", 42000}, {"configuring_encryption", 57000},
    };
    for (const auto &[key, at] : creation)
        EXPECT_EQ(typedAt(tr(key)) - start, at) << key;
    const qint64 success = typedAt(tr("connection_successful")) - start;
    EXPECT_GE(success, 63000);
    EXPECT_LT(success, 64000);
    // The connected card's own text follows the success text by exactly cardTextDelayMs.
    EXPECT_EQ(typedAt(tr("browse_freely_zelvo_message")) - start - success, PrivateServerSequences::cardTextDelayMs);
    for (const char *later : {"your_privacy_is_our_mission", "checking_connection_status"})
        EXPECT_EQ(typedAt(tr(later)), -1) << later;
    EXPECT_EQ(typed.back().text, tr("browse_freely_zelvo_message"));
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::zelvoMeditate);

    EXPECT_TRUE(sequences->hasVpnDevice());
    EXPECT_TRUE(sequences->showConnectedState());
    EXPECT_FALSE(sequences->showDisconnectedState());
    EXPECT_FALSE(sequences->showTransition());
    EXPECT_FALSE(sequences->isMonitoring());
    EXPECT_EQ(lastPlayed(serverScene), AvatarAnimation::serverConnectedTNT);
    // Finding the server cancelled the periodic checks once; they had been started once.
    EXPECT_EQ(periodicChecksCancelled, 1);
    EXPECT_EQ(periodicChecksStarted, 1);
}

TEST_F(ServerSequencesTest, ARefusedStartShowsItsMessageAndNoScene)
{
    // The fault makes startZelvoVPNServer answer with an error whose text is "no".
    backend.fault({{"cmd", "fault"}, {"kind", "error"}, {"function", "startZelvoVPNServer"}, {"text", "no"}});
    sequences->startConnectionWithRegion(region(QStringLiteral("europe-west3")));
    // The busy flag is set before the call returns, ahead of any answer from the backend.
    EXPECT_TRUE(sequences->isBusy());
    ASSERT_TRUE(waitUntil([&] { return !sequences->isBusy(); }));
    // 10 s more would let any late scene or text show up before the checks below.
    runFor(10000);
    EXPECT_EQ(snackBars, QStringList{tr("failed_to_start_the_vpn_server")});
    // The typed words agree with the snack bar instead of still asking for the server.
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.back().text, tr("failed_to_start_the_vpn_server"));
    // The failure text replaces the "requesting" line instead of being added under it.
    EXPECT_TRUE(typed.back().replace);
    EXPECT_FALSE(sequences->showTransition());
    EXPECT_TRUE(sequences->canStartServer());
}

TEST_F(ServerSequencesTest, AServerThatNeverCameUpTimesOutAfterThirtySevenTextsToBeTriedAgain)
{
    timesOut(3600000, false, "connection_timeout_try_again_later");
}

// The words and the buttons agree: the server is there, only not in use.
TEST_F(ServerSequencesTest, AServerThatCameUpButCarriesNothingTimesOutOfferedForUse)
{
    timesOut(0, true, "server_ready_tap_use_server");
}

TEST_F(ServerSequencesTest, ChecksThatOutlastTheirTickKeepTheNextOnesOut)
{
    // The server is up and serves this device, but its address never shows as this device's:
    // each check then spends more than 7 s on the exit-node steps.
    bringUpServer(true);
    backend.control({{"op", "override"}, {"function", "getDevicePublicIP"}, {"data", {{"publicIp", "203.0.113.99"}}},
                     {"times", -1}});
    sequences->startConnectionWithRegion(region(QStringLiteral("europe-west3")));
    ASSERT_TRUE(waitUntil([&] { return sequences->showTransition(); }));
    const qint64 start = clock.elapsedMs();
    runFor(200000);

    QStringList progress;
    for (const QString &key : PrivateServerSequences::monitoringProgressKeys())
        progress << Utils::getString(key);
    std::vector<qint64> times;
    // Strictly after 94 s here, so the creation's texts are left out.
    for (const auto &line : typed)
        if (line.atMs - start > 94000 && progress.contains(line.text))
            times.push_back(line.atMs);
    ASSERT_GE(times.size(), 2u);
    // Two progress texts at least 14 s apart mean two 7-s ticks: a check that overruns its tick
    // makes the next tick pass instead of starting a second check alongside it.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 14000) << "two checks ran at once";
}

TEST_F(ServerSequencesTest, PauseThenUseAgain)
{
    const QString serverID = bringUpServer(true);
    // The status check finds the routed server, so the connected card shows before the pause.
    zelvo::test::runTask(sequences->checkForVpnDevice());
    ASSERT_TRUE(sequences->showConnectedState());
    // The 3 s let anything the connected card types come out before typed is cleared.
    runFor(3000);

    // Pause: the scene for 14 s, then the paused card with its text 2 s later.
    typed.clear();
    sequences->checkToConnectDisconnect();
    spin();
    EXPECT_TRUE(sequences->showTransition());
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::disconnectingServer);
    const qint64 paused = clock.elapsedMs();
    ASSERT_TRUE(waitUntil([&] { return sequences->showDisconnectedState(); }));
    // The disconnected card may only appear once the pause scene has run for at least
    // pauseSceneMs.
    EXPECT_GE(clock.elapsedMs() - paused, PrivateServerSequences::pauseSceneMs);
    runFor(3000);
    // The pause sends exactly one removeExitNode.
    EXPECT_EQ(requests("removeExitNode"), 1);
    EXPECT_FALSE(sequences->showTransition());
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_EQ(lastPlayed(serverScene), AvatarAnimation::serverDisconnectedTNT);
    EXPECT_TRUE(textsSince(paused).contains(tr("server_paused_exposed_message")));
    // Pausing does not start the periodic checks again.
    EXPECT_EQ(periodicChecksStarted, 1);

    // Use again: the scene for 10 s, then the connected card.
    backend.clearLog();
    sequences->checkToConnectDisconnect();
    spin();
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::reconnectingServer);
    ASSERT_TRUE(waitUntil([&] { return sequences->showConnectedState() && !sequences->showTransition(); }));
    runFor(3000);
    ASSERT_EQ(requests("useExitNode"), 1);
    // Using the server again names the server device that bringUpServer created.
    EXPECT_EQ(backend.requests()[0].value("request", Json())["exitNodeDeviceID"], serverID.toStdString());
    EXPECT_TRUE(sequences->showConnectedState());
    EXPECT_FALSE(sequences->showDisconnectedState());
    EXPECT_EQ(lastPlayed(serverScene), AvatarAnimation::serverConnectedTNT);
    EXPECT_TRUE(snackBars.isEmpty());
}

TEST_F(ServerSequencesTest, UseAgainThatTheBackendRefusesKeepsThePausedCard)
{
    // The server exists but does not route this device, so the status check lands on the paused
    // card.
    bringUpServer(false);
    zelvo::test::runTask(sequences->checkForVpnDevice());
    ASSERT_TRUE(sequences->hasVpnDevice());
    ASSERT_FALSE(sequences->showConnectedState());
    backend.fault({{"cmd", "fault"}, {"kind", "error"}, {"function", "useExitNode"}, {"text", "refused"}});

    sequences->checkToConnectDisconnect();
    // 15 s cover the reconnecting scene and the texts that follow it.
    runFor(15000);
    EXPECT_EQ(requests("useExitNode"), 1);
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_TRUE(snackBars[0].startsWith(tr("failed_to_use")));
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_TRUE(sequences->showDisconnectedState());
    EXPECT_FALSE(sequences->showTransition());
    // After the scene the card is the paused one in picture and words, not still connecting.
    EXPECT_EQ(lastPlayed(serverScene), AvatarAnimation::serverDisconnectedTNT);
    // After the refused use the avatar returns to the paused card's pose.
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::hipHand);
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.back().text, tr("server_paused_exposed_message"));
}

TEST_F(ServerSequencesTest, TheStatusCheckCountsOnlyTheServerServingThisDevice)
{
    bringUpServer(false);
    // Another exit node of the network serves this device: the server does not protect it.
    const Json exit = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()}, {"exitNode", true},
                                       {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.7"}});
    const QString exitID = QString::fromStdString(exit["device"]["deviceID"].get<std::string>());
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(exitID)));
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
    ASSERT_TRUE(Utils::isDeviceUsingExitNode());

    // Nothing is known about the server until a status check has run.
    EXPECT_FALSE(sequences->hasVpnDevice());
    zelvo::test::runTask(sequences->checkForVpnDevice());
    EXPECT_TRUE(sequences->hasVpnDevice());
    EXPECT_FALSE(sequences->showConnectedState());
    // A found server, even one that protects nothing, hides the start button.
    EXPECT_FALSE(sequences->canStartServer()) << "a found server hides protect_me";

    // The same use again replays nothing.
    const std::size_t lines = typed.size();
    zelvo::test::runTask(sequences->checkForVpnDevice());
    runFor(3000);
    EXPECT_EQ(typed.size(), lines);
    // lastPlayed yields a false value when the scene played nothing.
    EXPECT_FALSE(lastPlayed(serverScene));
}

// One rule for the paused card's "use", its label and its toggle: whether the server itself
// serves this device, from its record as the backend has it now.
TEST_F(ServerSequencesTest, UseFollowsWhetherTheServerItselfServesThisDevice)
{
    const QString serverID = bringUpServer(false);
    // Another exit node of the network serves this device.
    const Json exit = backend.control({{"op", "addDevice"}, {"networkID", networkID.toStdString()}, {"exitNode", true},
                                       {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.7"}});
    const QString exitID = QString::fromStdString(exit["device"]["deviceID"].get<std::string>());
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(exitID)));
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
    ASSERT_TRUE(Utils::isDeviceUsingExitNode());
    zelvo::test::runTask(sequences->checkForVpnDevice());
    ASSERT_TRUE(sequences->hasVpnDevice());
    EXPECT_FALSE(sequences->serverInUse()) << "the label says use_server";

    // The backend takes the use but the server's record does not list this device: no card
    // claims a protection that is not there.
    backend.control({{"op", "override"}, {"function", "useExitNode"}, {"data", {{"ok", true}}}});
    backend.clearLog();
    sequences->checkToConnectDisconnect();
    spin();
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::reconnectingServer) << "a use, not the pause";
    ASSERT_TRUE(waitUntil([&] { return !sequences->showTransition(); }));
    runFor(3000);
    // A use sends no removeExitNode.
    EXPECT_EQ(requests("removeExitNode"), 0) << "the other exit node was stopped";
    EXPECT_EQ(requests("useExitNode"), 1);
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_TRUE(sequences->showDisconnectedState());
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_TRUE(snackBars[0].startsWith(tr("failed_to_use")));

    // The backend moves this device to the server: the connected card and the pause.
    Elements::snackBarShowing = false;
    snackBars.clear();
    backend.clearLog();
    sequences->checkToConnectDisconnect();
    ASSERT_TRUE(waitUntil([&] { return !sequences->showTransition(); }));
    runFor(3000);
    ASSERT_EQ(requests("useExitNode"), 1);
    EXPECT_EQ(backend.requests()[0].value("request", Json())["exitNodeDeviceID"], serverID.toStdString());
    EXPECT_TRUE(sequences->showConnectedState());
    EXPECT_TRUE(sequences->serverInUse());
    EXPECT_TRUE(snackBars.isEmpty());

    // The server stops serving this device elsewhere: the next check reads its record again.
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().stopExitNode(serverID)));
    zelvo::test::runTask(sequences->checkForVpnDevice());
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_TRUE(sequences->showDisconnectedState());
    EXPECT_FALSE(sequences->serverInUse());
}

// Every removal test starts with a server that routes this device and has been found by a status
// check. The backend log and the snack bars are cleared, so each test counts only what its removal
// sends and shows.
class ServerRemovalTest : public ServerSequencesTest {
protected:
    void SetUp() override
    {
        ServerSequencesTest::SetUp();
        if (HasFatalFailure())
            return;
        serverID = bringUpServer(true);
        zelvo::test::runTask(sequences->checkForVpnDevice());
        ASSERT_TRUE(sequences->hasVpnDevice());
        runFor(3000);
        backend.clearLog();
        snackBars.clear();
    }

    // Confirms the destroy dialog and lets the removal and its scene end.
    void destroy()
    {
        // For an admin, confirmStopVPN pushes a confirm dialog and sends nothing until that dialog
        // is confirmed.
        sequences->confirmStopVPN();
        ASSERT_EQ(Navigator::instance().depth(), 1);
        auto *dialog = qobject_cast<ConfirmDialog *>(Navigator::instance().top()->screen());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->confirmLabel(), tr("stop"));
        dialog->confirm();
        // The transition shows as soon as the dialog is confirmed, before any event runs.
        EXPECT_TRUE(sequences->showTransition());
        spin();
        EXPECT_EQ(Navigator::instance().depth(), 0);
        // Once events run, the dialog is gone and the explosion scene is playing.
        EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::explosion);
        ASSERT_TRUE(waitUntil([&] { return !sequences->isBusy() && !sequences->showTransition(); }));
        // 5 s more let any late snack bar or text appear before the test checks.
        runFor(5000);
    }

    QString serverID;
};

TEST_F(ServerRemovalTest, SucceedsOnTheThirdAttempt)
{
    // Two failures and then a success add up to three deviceRemove requests.
    backend.fault({{"cmd", "fault"}, {"kind", "error"}, {"function", "deviceRemove"}, {"count", 2}, {"text", "busy"}});
    destroy();
    EXPECT_EQ(requests("deviceRemove"), 3);
    EXPECT_EQ(snackBars, QStringList{tr("Zelvo VPN removed successfully.\nNo Logs, no data stored.\nYou're safe now.")});
    EXPECT_FALSE(sequences->hasVpnDevice());
    EXPECT_FALSE(sequences->showConnectedState());
    EXPECT_TRUE(sequences->canStartServer());
    // The retry counter is back at 0 after the successful attempt.
    EXPECT_EQ(PrivateServerSequences::vpnServerRemovalRetries, 0);
    EXPECT_EQ(welcomesTyped, 1);
    // Each attempt stopped the exit node first.
    const std::vector<QString> methods = channel->methods();
    // Each of the three attempts stopped the tunnel first, so the channel shows at least three
    // stopTunnel calls.
    EXPECT_GE(std::count(methods.begin(), methods.end(), QStringLiteral("stopTunnel")), 3);
}

TEST_F(ServerRemovalTest, TheExplosionPlaysItsLengthWhenTheRemovalAnswersAtOnce)
{
    sequences->stopVPNServerWithAnimation();
    const qint64 started = clock.elapsedMs();
    ASSERT_TRUE(waitUntil([&] { return !sequences->isBusy(); }));
    EXPECT_FALSE(sequences->hasVpnDevice());
    // The removal has already answered, but the scene keeps showing. Its end comes no sooner than
    // destroySceneMs after the start.
    EXPECT_TRUE(sequences->showTransition()) << "the removal's answer cut the scene short";
    ASSERT_TRUE(waitUntil([&] { return !sequences->showTransition(); }));
    EXPECT_GE(clock.elapsedMs() - started, PrivateServerSequences::destroySceneMs);
    EXPECT_EQ(welcomesTyped, 1);
}

TEST_F(ServerRemovalTest, FailsAfterTheFifthAttemptAndALaterRemovalHasFiveAgain)
{
    // A count of -1 makes every deviceRemove fail, so the attempts stop at five.
    backend.fault({{"cmd", "fault"}, {"kind", "error"}, {"function", "deviceRemove"}, {"count", -1}, {"text", "busy"}});
    destroy();
    EXPECT_EQ(requests("deviceRemove"), 5);
    EXPECT_EQ(snackBars, QStringList{tr("failed_to_stop_vpn_server")});
    EXPECT_TRUE(sequences->hasVpnDevice());
    EXPECT_FALSE(sequences->isBusy());
    // The counter is reset even after the failure, which is why the second removal below again
    // gets five attempts.
    EXPECT_EQ(PrivateServerSequences::vpnServerRemovalRetries, 0);
    // The server is still there: after the explosion its card comes back in picture and words,
    // no welcome says all is well.
    EXPECT_TRUE(sequences->showConnectedState());
    EXPECT_EQ(welcomesTyped, 0);
    EXPECT_EQ(lastPlayed(vmScene), AvatarAnimation::zelvoMeditate);
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.back().text, tr("browse_freely_zelvo_message"));

    backend.clearLog();
    Elements::snackBarShowing = false;
    snackBars.clear();
    destroy();
    EXPECT_EQ(requests("deviceRemove"), 5);
    EXPECT_EQ(snackBars, QStringList{tr("failed_to_stop_vpn_server")});
}

TEST_F(ServerRemovalTest, ANonAdminIsRefusedWithNothingSent)
{
    // A device role is not a network admin, so the refusal comes before any dialog or request.
    AppState::userRole = ZelvomeshRole::device;
    ASSERT_FALSE(Utils::isNetworkAdmin());
    sequences->confirmStopVPN();
    runFor(5000);
    EXPECT_EQ(Navigator::instance().depth(), 0);
    EXPECT_EQ(snackBars, QStringList{tr("only_owners_can_stop_the_vpn_server")});
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(sequences->hasVpnDevice());
}

TEST_F(ServerRemovalTest, WithoutNetworkDataOrServerDeviceNothingIsSent)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        const char *message;
        // The server is still known: its card comes back instead of the welcome.
        bool serverStays;
    };
    // The first case drops the network data while the server is still known. The second removes
    // the server device through the API and lets a status check forget it.
    const std::vector<Case> cases = {
        {"no setup response", [] { AppState::userCurrentNetwork->networkSetupResponse = nullptr; }, "no_network_data_found", true},
        {"no server device", [this] {
             // Removed elsewhere: the next status check forgets it.
             ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().removeDevice(
                 serverID, AppState::userCurrentNetwork->networkSetupResponse)));
             ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups()));
             zelvo::test::runTask(sequences->checkForVpnDevice());
             ASSERT_FALSE(sequences->hasVpnDevice());
         }, "no_vpn_device_found", false},
    };
    // Kept so that every case starts from the real setup response, because the first case sets it
    // to null.
    const NetworkSetupResponsePtr setup = AppState::userCurrentNetwork->networkSetupResponse;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppState::userCurrentNetwork->networkSetupResponse = setup;
        c.prepare();
        backend.clearLog();
        snackBars.clear();
        Elements::snackBarShowing = false;
        welcomesTyped = 0;
        sequences->stopVPNServerWithAnimation();
        // destroySceneMs plus 1 s lets the scene end and any message appear.
        runFor(PrivateServerSequences::destroySceneMs + 1000);
        EXPECT_EQ(snackBars, QStringList{tr(c.message)});
        EXPECT_EQ(requests("deviceRemove"), 0);
        EXPECT_FALSE(sequences->isBusy());
        EXPECT_FALSE(sequences->showTransition());
        // The welcome is typed only when no server is known any more.
        EXPECT_EQ(welcomesTyped, c.serverStays ? 0 : 1);
        EXPECT_EQ(sequences->hasVpnDevice(), c.serverStays);
        EXPECT_EQ(PrivateServerSequences::vpnServerRemovalRetries, 0);
    }
}

TEST_F(ServerSequencesTest, AGoneScreenIsTouchedByNoPendingStep)
{
    backend.control({{"op", "set"}, {"serverReadyDelayMs", 0}, {"serverRoutesStarter", true}});
    sequences->startConnectionWithRegion(region(QStringLiteral("europe-west3")));
    ASSERT_TRUE(waitUntil([&] { return sequences->showTransition(); }));
    runFor(30000);
    // The home screen is disposed 30 s into the creation. For the next 120 s nothing is typed, and
    // the periodic checks are never started.
    home.dispose();
    const std::size_t lines = typed.size();
    runFor(120000);
    EXPECT_EQ(typed.size(), lines);
    EXPECT_EQ(periodicChecksStarted, 0);
}

TEST_F(ServerSequencesTest, AStepThatResumesAfterDisposalSetsNothing)
{
    struct Case {
        const char *name;
        std::function<void(PrivateServerSequences &)> begin;
    };
    const std::vector<Case> cases = {
        {"a start", [this](PrivateServerSequences &s) { s.startConnectionWithRegion(region(QStringLiteral("europe-west3"))); }},
        {"a use", [](PrivateServerSequences &s) { s.checkToConnectDisconnect(); }},
        {"a removal that the backend refuses", [this](PrivateServerSequences &s) {
             backend.fault({{"cmd", "fault"}, {"kind", "error"}, {"function", "deviceRemove"}, {"count", -1}, {"text", "busy"}});
             s.stopVPNServerWithAnimation();
         }},
    };
    bringUpServer(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own screen and its own sequences object with empty callbacks, so the
        // fixture's objects stay untouched.
        HomeStandIn screen;
        screen.mount();
        PrivateServerSequences ofThatScreen({&screen, &typewriter, &serverScene, &vmScene, {}, {}, {}, {}, {}});
        ofThatScreen.setIsCheckingVpn(false);
        zelvo::test::runTask(ofThatScreen.checkForVpnDevice());
        ASSERT_TRUE(ofThatScreen.hasVpnDevice());
        backend.clearLog();
        snackBars.clear();
        Elements::snackBarShowing = false;
        c.begin(ofThatScreen);
        // The screen goes while the step waits for the backend.
        screen.dispose();
        ofThatScreen.dispose();
        int changes = 0;
        // Connected after disposal, so any later changed signal is counted.
        QObject::connect(&ofThatScreen, &PrivateServerSequences::changed, &observer, [&] { ++changes; });
        runFor(30000);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(snackBars.isEmpty());
        // At most the request already in flight goes out; no retry follows.
        EXPECT_LE(requests("deviceRemove"), 1) << "no further attempt after the screen went";
        EXPECT_EQ(PrivateServerSequences::vpnServerRemovalRetries, 0);
        // The removal fault is cleared so it does not carry into the next case.
        backend.control({{"cmd", "clearFaults"}});
    }
}

} // namespace
