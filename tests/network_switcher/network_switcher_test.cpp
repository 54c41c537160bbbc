// The network switcher, the rename sheet and the leave dialog against the stand-in backend:
// renaming stays on this device, switching stops the old tunnel before the new one starts, and
// leaving removes this device, switches to the next network or wipes everything and ends on the
// start screen, or, when the backend did not remove this device, stops with the network kept.
#include "devices/network_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/utils/translations.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/network_switcher/network_switch_dialog.h"
#include "screens/network_switcher/network_switcher.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/route.h"

#include <QPointer>
#include <QSet>
#include <stdexcept>

namespace {

// Pushes a placeholder home page to parent the dialogs. It records the two network notifications
// in posted, in the order they arrive. It also collects each start-screen route that reaches the
// top of the navigator.
class SwitcherTest : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        // page is a QPointer, so the tests check !page to see that the home page was destroyed.
        page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")))->screen();
        // name is captured by value, so each subscription records its own notification name.
        // recorder is the context of both.
        for (const char *name : {AppNotificationName::currentNetworkWasChanged, AppNotificationName::zelvoFriendlyNameWasChanged})
            AppNotificationCenter::subscribe(QString::fromLatin1(name), &recorder,
                                             [this, name](const QVariant &) { posted << QString::fromLatin1(name); });
        // The start screen's own check does not run here: its tests cover it.
        Navigator::instance().connect(&Navigator::instance(), &Navigator::depthChanged, &recorder, [this] {
            // depthChanged can fire again while the same start screen stays on top. The contains
            // check keeps each route in the list once.
            if (Route *top = Navigator::instance().top(); top && qobject_cast<OnboardingScreen *>(top->screen()) && !startScreens.contains(top))
                startScreens << top;
        });
    }
    void TearDown() override
    {
        // Drops the depthChanged hook before the base teardown changes the navigator.
        QObject::disconnect(&Navigator::instance(), nullptr, &recorder, nullptr);
        // Puts the default leave steps back, so a test that replaced them does not affect the next
        // one.
        LeaveConfirmDialog::setSteps(std::nullopt);
        // The switcher dialog is shared, so its showing state is reset between tests.
        NetworkSwitchDialog::shared().reset();
        NetworkScreenTest::TearDown();
    }

    // Returns the top route's screen as a T. It is null when the navigator is empty or the top
    // screen is of another type.
    template <typename T>
    static T *top()
    {
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }
    NetworkSwitcher *openSwitcher()
    {
        // Every join request from the switcher bumps joins. The return is null if no
        // NetworkSwitcher ended on top.
        NetworkSwitchDialog::shared().showSwitchNetwork(page, [this] { ++joins; });
        return top<NetworkSwitcher>();
    }
    LeaveConfirmDialog *openLeave()
    {
        // Returns null if the leave dialog did not end on top.
        LeaveConfirmDialog::show(page);
        return top<LeaveConfirmDialog>();
    }
    // The calls the tunnel channel received, with the network each one named.
    QStringList tunnelCalls() const
    {
        // Each call is written as "method:networkId", in the order received. An example is
        // "stopTunnel:" + id.
        QStringList out;
        for (const auto &call : channel->calls) {
            const auto *map = call.arguments.getIf<engine::EncodableMap>();
            const auto *id = map ? map->find("networkId") : nullptr;
            // The id part is empty when the arguments are not a map or have no string "networkId".
            out << call.method + ":" + (id && id->is<std::string>() ? QString::fromStdString(id->get<std::string>()) : "");
        }
        return out;
    }

    QPointer<ScreenState> page;
    QStringList posted;
    QList<QPointer<Route>> startScreens;
    int joins = 0;
};

// Checks the switcher alone, then with three networks, and then the join path.
TEST_F(SwitcherTest, OneSwitcherAtATimeListingTheOtherNetworksByTheirDisplayNames)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    NetworkSwitcher *switcher = openSwitcher();
    ASSERT_TRUE(switcher);
    // With one network there is no other network to offer.
    EXPECT_FALSE(switcher->offersOthers());
    EXPECT_EQ(switcher->currentName(), "Home lab");
    EXPECT_EQ(switcher->currentLetter(), "H");
    // Asking for the switcher again while one is showing pushes nothing, so the depth is
    // unchanged.
    const int depth = Navigator::instance().depth();
    NetworkSwitchDialog::shared().showSwitchNetworkFrom(page);
    EXPECT_EQ(Navigator::instance().depth(), depth);
    switcher->closeRoute();
    // Closing the route also clears the shared dialog's showing flag.
    EXPECT_FALSE(NetworkSwitchDialog::shared().showing());

    const QString b = makeNetwork(QStringLiteral("Office"));
    const QString c = makeNetwork();
    // A network without a friendly name or id is shown as "Zelvo".
    AppState::userNetworkMap->value(c)->friendlyName = QString();
    // With the friendly name cleared, the display name falls back to the network id c.
    EXPECT_EQ(NetworkSwitchDialog::displayName(AppState::userNetworkMap->value(c).get()), c);
    ZelvoNetworkModel nameless;
    // A model with neither a name nor an id yields "Zelvo", and its letter is "Z".
    EXPECT_EQ(NetworkSwitchDialog::displayName(&nameless), "Zelvo");
    EXPECT_EQ(NetworkSwitchDialog::avatarLetter(&nameless), "Z");
    switcher = openSwitcher();
    ASSERT_TRUE(switcher && switcher->offersOthers());
    QStringList others;
    for (const QVariant &network : switcher->otherNetworks())
        others << network.toMap().value("networkId").toString() + "=" + network.toMap().value("name").toString();
    // The current network c is left out. The others come in creation order, a then b, each as a
    // map with "networkId" and "name".
    EXPECT_EQ(others, (QStringList{a + "=Home lab", b + "=Office"}));

    // Joining another network runs the join callback once and closes the switcher.
    switcher->joinAnother();
    EXPECT_EQ(joins, 1);
    EXPECT_FALSE(NetworkSwitchDialog::shared().showing());
    EXPECT_FALSE(top<NetworkSwitcher>());
}

TEST_F(SwitcherTest, RenameIsSavedLocallyAndNothingIsSent)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    // Clears the log so the final check sees only the requests that come from the rename.
    backend.clearLog();
    NetworkSwitcher *switcher = openSwitcher();
    switcher->editDisplayName();
    // Lets the sheet's route be pushed before it is looked up.
    flush();
    auto *sheet = top<RenameNetworkSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "Home lab");
    // Opening the sheet closes the switcher.
    EXPECT_FALSE(NetworkSwitchDialog::shared().showing());

    // An empty name is refused and keeps the old one.
    sheet->setText(QString());
    sheet->save();
    // The error text comes from the translations, and the sheet stays on top.
    EXPECT_EQ(sheet->errorText(), Utils::getString("display_name_is_required"));
    EXPECT_EQ(top<RenameNetworkSheet>(), sheet);
    EXPECT_EQ(AppState::userCurrentNetwork->friendlyName, "Home lab");

    sheet->setText(QStringLiteral("Cabin"));
    sheet->save();
    flush();
    EXPECT_FALSE(top<RenameNetworkSheet>());
    EXPECT_EQ(AppState::userCurrentNetwork->friendlyName, "Cabin");
    // Exactly one notification: the friendly-name one, not a network change.
    EXPECT_EQ(posted, QStringList{AppNotificationName::zelvoFriendlyNameWasChanged});
    // Stored: a new process reads the new name.
    AppState::resetAllFields();
    ASSERT_TRUE(Utils::loadNetworkMap());
    EXPECT_EQ(AppState::userNetworkMap->value(a)->friendlyName, "Cabin");
    EXPECT_EQ(Utils::getUserNetworkStoredData()->friendlyName, "Cabin");
    // No request of any kind reached the backend.
    EXPECT_TRUE(backend.requests().empty());
}

// Walks three switches from c, the last network made. Each checks the current network, the stored
// id and the tunnel calls.
TEST_F(SwitcherTest, SwitchingStopsTheOldTunnelBeforeTheNewOneStartsAndNeedsAConfigToStartOne)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    const QString b = makeNetwork(QStringLiteral("Office"));
    const QString c = makeNetwork(QStringLiteral("No tunnel"));
    // c's setup response loses its tunnel config.
    AppState::userNetworkMap->value(c)->networkSetupResponse->wgConfig.reset();
    ASSERT_EQ(AppState::currentNetworkID(), c);

    struct Step {
        QString to;
        QStringList calls;
    };
    // From c to a: stop c, then start a. From a to c: only stop a, since c has no config. From c
    // to b: stop c even though c never started, then start b.
    const Step steps[] = {
        {a, {"stopTunnel:" + c, "startTunnel:" + a}},
        {c, {"stopTunnel:" + a}},
        {b, {"stopTunnel:" + c, "startTunnel:" + b}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.to.toStdString());
        // Clears the calls and the notifications so each step is checked on its own.
        channel->calls.clear();
        posted.clear();
        NetworkSwitcher *switcher = openSwitcher();
        ASSERT_TRUE(switcher);
        // runTask drives the switch coroutine to its end before the checks.
        zelvo::test::runTask(NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(step.to), switcher));
        flush();
        EXPECT_EQ(AppState::currentNetworkID(), step.to);
        EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, step.to);
        EXPECT_EQ(tunnelCalls(), step.calls);
        // A switch that succeeds closes the switcher.
        EXPECT_FALSE(top<NetworkSwitcher>());
        // Each switch posts exactly one network-changed notification.
        EXPECT_EQ(posted, QStringList{AppNotificationName::currentNetworkWasChanged});
    }
}

// The tunnels the calls leave up, by network id.
QSet<QString> tunnelsUp(const QStringList &calls)
{
    // Replays the calls: a start adds its id and a stop removes it, while other methods are
    // ignored. For example, "startTunnel:a", "stopTunnel:a", "startTunnel:b" leaves {b}.
    QSet<QString> up;
    for (const QString &call : calls) {
        // section(':', 1) takes everything after the first colon, so the id is whole.
        const QString id = call.section(':', 1);
        if (call.startsWith("startTunnel:"))
            up.insert(id);
        else if (call.startsWith("stopTunnel:"))
            up.remove(id);
    }
    return up;
}

// Two taps on different rows while the first switch is still stopping the old tunnel. Only the
// first switch may happen.
TEST_F(SwitcherTest, TwoRowsTappedInTurnSwitchOnceAndLeaveOneTunnelUpOfTheNetworkShown)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    const QString b = makeNetwork(QStringLiteral("Office"));
    const QString c = makeNetwork(QStringLiteral("Cabin"));
    // Brings up the current network's tunnel (c), so there is one to stop.
    zelvo::test::runTask(Utils::startTunnelWithConfig(AppState::userCurrentNetwork->networkSetupResponse->wgConfig));
    // Stopping the old tunnel takes a while, long enough for the second tap.
    channel->delayMs["stopTunnel"] = 500;
    NetworkSwitcher *switcher = openSwitcher();
    ASSERT_TRUE(switcher);
    // Both switches are started before either is awaited. The second begins while the first waits
    // on the delayed stop.
    QCoro::Task<> first = NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(a), switcher);
    QCoro::Task<> second = NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(b), switcher);
    zelvo::test::runTask(std::move(first));
    zelvo::test::runTask(std::move(second));
    flush();

    // The first tap wins, and the second is dropped without switching.
    EXPECT_EQ(AppState::currentNetworkID(), a);
    EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, a);
    // Only a's tunnel is up at the end. On failure the message lists the calls made.
    EXPECT_EQ(tunnelsUp(tunnelCalls()), QSet<QString>{a}) << tunnelCalls().join(' ').toStdString();
    // One notification for the one switch that happened.
    EXPECT_EQ(posted, QStringList{AppNotificationName::currentNetworkWasChanged});

    // The next switch, once this one ended, goes through.
    switcher = openSwitcher();
    // With the first switch finished, a third tap switches to c.
    zelvo::test::runTask(NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(c), switcher));
    EXPECT_EQ(AppState::currentNetworkID(), c);
    EXPECT_EQ(tunnelsUp(tunnelCalls()), QSet<QString>{c});
}

// Every tunnel call succeeds except stopTunnel, which answers false.
TEST_F(SwitcherTest, ATunnelThatDoesNotStopKeepsTheNetworkAndStartsNoOther)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    const QString b = makeNetwork(QStringLiteral("Office"));
    channel->answer = [](const zelvo::test::FakeVpnChannel::Call &call) {
        return engine::MethodReply::success(call.method != "stopTunnel");
    };
    NetworkSwitcher *switcher = openSwitcher();
    zelvo::test::runTask(NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(a), switcher));
    flush();
    // b, the last network made, stays current, both in memory and in the store.
    EXPECT_EQ(AppState::currentNetworkID(), b);
    EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, b);
    // No tunnel is started for any network.
    for (const QString &call : tunnelCalls())
        EXPECT_FALSE(call.startsWith("startTunnel")) << call.toStdString();
    // No network-changed notification is posted.
    EXPECT_TRUE(posted.isEmpty());
    // The failure is shown with the "please_try_again" snack bar.
    EXPECT_TRUE(snackBars.contains(Utils::getString("please_try_again"))) << snackBars.join('|').toStdString();
    // The same switcher stays open for another try.
    EXPECT_EQ(top<NetworkSwitcher>(), switcher);
}

// A listing of the network left, answered after the switch, changes nothing on the new one:
// neither its hubs, devices and role, nor (answering that this device was removed from the
// network left) the current network.
TEST_F(SwitcherTest, AListingDelayedAcrossASwitchChangesNothingOnTheNewNetwork)
{
    // Counts removal notifications over both passes. The late listing must post none.
    int removals = 0;
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::myDeviceWasRemovedFromNetwork), &recorder,
                                     [&](const QVariant &) { ++removals; });
    // In the second pass the backend has removed this device from b, so the late listing would
    // report it as removed.
    for (const bool removedFromTheOld : {false, true}) {
        SCOPED_TRACE(removedFromTheOld);
        // Each pass starts from a wiped store with new keys and a new handshake.
        wipe();
        Utils::generateAndSaveUserKeys();
        AuthService::checkAuthentication();
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
        const QString a = makeNetwork(QStringLiteral("Home lab"));
        const QString b = makeNetwork(QStringLiteral("Office"));
        // Two more devices plus this one make three devices in b's listing.
        addDevice();
        addDevice();
        listDevices();
        ASSERT_EQ(AppState::userDevices->devices.size(), 3);
        // Removes this device from b on the backend side only. Local state still has it.
        if (removedFromTheOld)
            backend.control({{"op", "removeDevice"}, {"networkID", b.toStdString()},
                             {"deviceID", AppState::currentDeviceID()->toStdString()}});
        // Holds the listNetworkGroups reply 600 ms, long enough for the switch below to finish
        // first.
        backend.fault({{"kind", "delay"}, {"function", "listNetworkGroups"}, {"ms", 600}});
        // The listing of b is requested while b is still current.
        QCoro::Task<std::shared_ptr<GroupList>> late = ApiCaller::shared().listGroups();
        NetworkSwitcher *switcher = openSwitcher();
        zelvo::test::runTask(NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(a), switcher));
        ASSERT_EQ(AppState::currentNetworkID(), a);
        // Captures the role after the switch, so it can be compared once the late reply is in.
        const ZelvomeshRole role = AppState::userRole;

        // The late listing, answered after the switch, yields no group list.
        EXPECT_FALSE(zelvo::test::runTask(std::move(late)));
        flush();
        EXPECT_EQ(AppState::currentNetworkID(), a);
        EXPECT_EQ(AppState::userNetworkMap->size(), 2);
        // Nothing from b's listing was applied. a has no groups or devices yet, since its own
        // listing has not run.
        EXPECT_TRUE(AppState::allGroups->isEmpty());
        EXPECT_FALSE(AppState::userDevices);
        EXPECT_EQ(AppState::userRole, role);
        EXPECT_EQ(removals, 0);

        // The new network's own listing is applied.
        listDevices();
        ASSERT_TRUE(AppState::userDevices);
        EXPECT_EQ(AppState::userDevices->devices.size(), 1);
        // Clears the navigator and pushes a new home page for the next pass.
        Navigator::instance().clear();
        page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")))->screen();
    }
}

TEST_F(SwitcherTest, LeavingTheSecondToLastNetworkSwitchesToTheLast)
{
    const QString a = makeNetwork(QStringLiteral("Home lab"));
    const QString b = makeNetwork(QStringLiteral("Office"));
    // This device's id in b is read while b is current, before the leave switches to a.
    const QString officeDevice = *AppState::currentDeviceID();
    // Only the leave's own requests are counted below.
    backend.clearLog();
    LeaveConfirmDialog *dialog = openLeave();
    ASSERT_TRUE(dialog);
    zelvo::test::runTask(dialog->leaveCurrentNetwork());
    flush();

    const auto removed = requestsOf("deviceRemove");
    ASSERT_EQ(removed.size(), 1u);
    // The removal names the network left and this device's id in it.
    EXPECT_EQ(removed[0]["request"]["networkID"], b.toStdString());
    EXPECT_EQ(removed[0]["request"]["deviceID"], officeDevice.toStdString());
    EXPECT_EQ(AppState::currentNetworkID(), a);
    EXPECT_EQ(AppState::userNetworkMap->size(), 1);
    EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, a);
    // The snack bar names the left network by its friendly name.
    EXPECT_TRUE(snackBars.contains("Left Zelvo Network Office successfully.")) << snackBars.join('|').toStdString();
    // Only the first two tunnel calls are checked: both stop b's tunnel.
    EXPECT_EQ(tunnelCalls().mid(0, 2), (QStringList{"stopTunnel:" + b, "stopTunnel:" + b}));
    ASSERT_EQ(startScreens.size(), 1);
    // The start screen is reached without the removed-from-network mark.
    EXPECT_FALSE(qobject_cast<OnboardingScreen *>(startScreens[0]->screen())->wasRemovedFromNetwork());
    // The home page was torn down.
    EXPECT_FALSE(page);
}

// Leaving the only network clears the network data and the network map in the secure store, and
// the handshake flag.
TEST_F(SwitcherTest, LeavingTheLastNetworkWipesTheLocalDataAndEndsOnTheStartScreen)
{
    makeNetwork(QStringLiteral("Home lab"));
    LeaveConfirmDialog *dialog = openLeave();
    zelvo::test::runTask(dialog->leaveCurrentNetwork());
    flush();
    EXPECT_EQ(requestsOf("deviceRemove").size(), 1u);
    EXPECT_FALSE(AppState::userCurrentNetwork);
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
    EXPECT_FALSE(Utils::getFromSecureStore(QStringLiteral("networkData")));
    EXPECT_FALSE(Utils::getFromSecureStore(QStringLiteral("userNetworkMapKey")));
    EXPECT_FALSE(Utils::getHandShakeMade());
    ASSERT_EQ(startScreens.size(), 1);
    EXPECT_FALSE(page);
}

// Four cases: a 403 refusal of deviceRemove, or steps that throw, each with and without another
// network.
TEST_F(SwitcherTest, ARefusalOrAnErrorStopsTheLeaveKeepsTheNetworkAndShowsTheFailure)
{
    for (const bool throws : {false, true}) {
        for (const bool last : {false, true}) {
            SCOPED_TRACE(std::string(throws ? "error" : "refusal") + (last ? ", last network" : ""));
            // When not last, "Home lab" is made first, so "Office" is current with one other
            // network kept.
            if (!last)
                makeNetwork(QStringLiteral("Home lab"));
            const QString office = makeNetwork(QStringLiteral("Office"));
            const int networks = AppState::userNetworkMap->size();
            if (throws) {
                // A step that fails with an error instead of a result ends the spinner as well.
                LeaveConfirmDialog::Steps steps = LeaveConfirmDialog::coreSteps();
                steps.removeDeviceFromCurrentNetwork = []() -> QCoro::Task<bool> { throw std::runtime_error("transport gone"); };
                steps.stopTunnel = []() -> QCoro::Task<bool> { throw std::runtime_error("tunnel tool gone"); };
                LeaveConfirmDialog::setSteps(steps);
            } else {
                // The backend answers 403 to deviceRemove.
                backend.fault({{"kind", "status403"}, {"function", "deviceRemove"}});
            }
            // Clears the records of the last case. The snack bar flag is reset so this case's
            // message is shown and not held back.
            snackBars.clear();
            startScreens.clear();
            channel->calls.clear();
            Elements::snackBarShowing = false;
            // A QPointer, so the check below can tell whether the dialog was destroyed.
            QPointer<LeaveConfirmDialog> dialog = openLeave();
            zelvo::test::runTask(dialog->leaveCurrentNetwork());
            flush();
            EXPECT_TRUE(snackBars.contains("Failed to leave Zelvo Network Office, please try again."))
                << snackBars.join('|').toStdString();
            // Nothing local went: the network, the account and the keys stay, its tunnel is back,
            // and the dialog offers the leave again.
            EXPECT_EQ(AppState::userNetworkMap->size(), networks);
            EXPECT_EQ(AppState::currentNetworkID(), office);
            EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, office);
            EXPECT_TRUE(Utils::getHandShakeMade());
            EXPECT_TRUE(Utils::getUserCurveKeys());
            // After the failure, the Office tunnel was started again.
            EXPECT_TRUE(tunnelCalls().contains("startTunnel:" + office)) << tunnelCalls().join(' ').toStdString();
            EXPECT_TRUE(startScreens.isEmpty());
            ASSERT_TRUE(dialog && dialog->mounted());
            // leaving() being false means the spinner ended.
            EXPECT_FALSE(dialog->leaving());
            EXPECT_TRUE(page && page->mounted());

            // This case's snack bar has its time, so the next case's is not queued behind it.
            clock.advanceBy(SnackBarMessenger::defaultDurationMs);
            // Restores the default steps and a fault-free backend. Then it starts again from a
            // wiped store: isEncryptedApp3 set again, new keys, handshake and home page.
            LeaveConfirmDialog::setSteps(std::nullopt);
            backend.control({{"cmd", "clearFaults"}});
            Navigator::instance().clear();
            wipe();
            Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
            Utils::generateAndSaveUserKeys();
            AuthService::checkAuthentication();
            ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
            page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")))->screen();
        }
    }
}

// Cancelling the leave dialog pops its route with false and sends nothing.
TEST_F(SwitcherTest, CancelClosesWithFalseAndLeavesNothing)
{
    makeNetwork(QStringLiteral("Home lab"));
    backend.clearLog();
    Route *route = LeaveConfirmDialog::show(page);
    // Starts as true, so the check below shows that the popped value really was false.
    QVariant result = true;
    // onPopped hands over the value the route was popped with.
    route->onPopped([&](const QVariant &r) { result = r; });
    qobject_cast<LeaveConfirmDialog *>(route->screen())->cancel();
    flush();
    EXPECT_EQ(result, QVariant(false));
    EXPECT_EQ(AppState::userNetworkMap->size(), 1);
    // No deviceRemove was sent, and the network and the home page stay.
    EXPECT_TRUE(requestsOf("deviceRemove").empty());
    EXPECT_TRUE(page && page->mounted());
}

} // namespace
