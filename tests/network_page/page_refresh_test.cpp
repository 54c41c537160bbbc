// The network page's refresh loop and tunnel on the virtual clock against the stand-in.
#include "network_page_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/utils/folders.h"
#include "screens/network_page/page_list_model.h"
#include "screens/onboarding/onboarding_screen.h"
#include "support/virtual_scheduler.h"

namespace {

using RefreshLoopTest = NetworkPageTest;

std::vector<qint64> since(const std::vector<qint64> &times, qint64 from)
{
    std::vector<qint64> out;
    for (qint64 t : times)
        if (t >= from)
            out.push_back(t - from);
    return out;
}

TEST_F(RefreshLoopTest, RefreshesEvery7SecondsWithOneCyclePendingAndShowsTheNetwork)
{
    const QString other = addDevice({{"nickname", "printer"}});
    openPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->loading());
    EXPECT_TRUE(page->hasHubs());
    EXPECT_TRUE(listHasDevice(other));
    EXPECT_EQ(page->headerText(), QStringLiteral("myZelvoNetwork - Owner"));
    EXPECT_TRUE(page->showAddDeviceTile() && page->showNewHubTile() && page->showExitNodeTile());
    ASSERT_EQ(pageTunnels.checks, std::vector<qint64>{mountedAt});

    // Resumes while a cycle is pending start no second one.
    advance(3000 - sinceMount());
    page->applicationStateChanged(Qt::ApplicationActive);
    page->applicationStateChanged(Qt::ApplicationActive);
    drain();
    advance(18000);
    // The start's refresh, one at each resume, then one every 7 s of the one cycle.
    EXPECT_EQ(since(pageTunnels.checks, mountedAt), (std::vector<qint64>{0, 3000, 3000, 7000, 14000, 21000}));
    EXPECT_TRUE(page->cyclePending());
    EXPECT_TRUE(pageTunnels.starts.empty());
}

// After the creation the tabs arrive before any listing, with the new network's tunnel up: it
// used to be stopped there, and the list waited behind four checks and a new start (17 s).
TEST_F(RefreshLoopTest, ArrivingBeforeAnyListingKeepsTheTunnelUpAndShowsTheListAtOnce)
{
    const QString other = addDevice();
    openPage(TabsEnum::home, false);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->loading());
    EXPECT_TRUE(listHasDevice(other));
    EXPECT_EQ(sinceMount(), 0);
    EXPECT_TRUE(channel->calls.empty());
    EXPECT_TRUE(pageTunnels.stopped.isEmpty());
    EXPECT_TRUE(pageTunnels.starts.empty());
}

TEST_F(RefreshLoopTest, AnotherTabOrThePausedApplicationRefreshNothing)
{
    openPage(TabsEnum::vpn);
    const qint64 start = clock.elapsedMs();
    advance(21000);
    EXPECT_TRUE(since(pageTunnels.checks, start + 1).empty());
    EXPECT_TRUE(page->cyclePending()); // the cycle keeps ticking

    // Tapping the home tab refreshes at once, with the loading band.
    bool bandShown = false;
    QObject::connect(page, &ZelvomeshPage::changed, &recorder, [&] { bandShown = bandShown || page->loading(); });
    container->tapTab(NetworkContainerScreen::Home);
    drain();
    EXPECT_TRUE(bandShown);
    EXPECT_FALSE(page->loading());
    ASSERT_EQ(since(pageTunnels.checks, start + 1).size(), 1u);

    // Paused: the cycle ends at its next tick and nothing refreshes.
    for (const Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationSuspended, Qt::ApplicationHidden}) {
        page->applicationStateChanged(state);
        EXPECT_TRUE(page->paused());
        EXPECT_FALSE(page->active());
        const std::size_t before = pageTunnels.checks.size();
        advance(21000);
        EXPECT_EQ(pageTunnels.checks.size(), before);
        EXPECT_FALSE(page->cyclePending());
        // Back in the foreground: a refresh at once and one new cycle.
        const qint64 back = clock.elapsedMs();
        page->applicationStateChanged(Qt::ApplicationActive);
        drain();
        advance(14000);
        EXPECT_EQ(since(pageTunnels.checks, back), (std::vector<qint64>{0, 7000, 14000}));
    }
}

TEST_F(RefreshLoopTest, ComingBackToTheForegroundKeepsAnActionsHold)
{
    // The exit-node screen of this device stays open (a route that nobody closes).
    Route *exitScreen = nullptr;
    NetworkPageRoutes::exitNodeScreen = [&](const DevicePtr &device) {
        exitScreen = PlaceholderPage::makeRoute(QStringLiteral("bt_exit_node"), device->deviceID, true);
        return exitScreen;
    };
    openPage();
    zelvo::test::runTask(page->exitNodeOfThisDevice());
    ASSERT_TRUE(exitScreen);
    EXPECT_FALSE(page->active());

    page->applicationStateChanged(Qt::ApplicationInactive);
    page->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(page->paused());
    EXPECT_FALSE(page->active()); // the screen still holds the refreshes
    const std::size_t before = pageTunnels.checks.size();
    const int listings = requests("listNetworkGroups");
    advance(14000);
    // The hold holds for the resume's refresh too.
    EXPECT_EQ(pageTunnels.checks.size(), before);
    EXPECT_EQ(requests("listNetworkGroups"), listings);

    Navigator::instance().remove(exitScreen);
    EXPECT_TRUE(page->active());
    advance(7000);
    EXPECT_EQ(pageTunnels.checks.size(), before + 1);
}

TEST_F(RefreshLoopTest, ATunnelThatIsDownIsStartedTwiceThenTheToast)
{
    struct Case {
        const char *name;
        bool comesUpAfterFirstStart;
        bool networkStored;
        std::vector<qint64> starts;
        bool toast;
    };
    const std::vector<Case> cases = {
        {"up after the first start", true, true, {9000}, false},
        {"never up, network stored", false, true, {9000, 16000}, true},
        {"never up, nothing stored", false, false, {9000, 16000}, false},
    };
    openPage(TabsEnum::vpn); // the loop refreshes nothing meanwhile
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pageTunnels.connected = false;
        pageTunnels.gatewayAnswers = c.comesUpAfterFirstStart;
        pageTunnels.checks.clear();
        pageTunnels.starts.clear();
        pageTunnels.pings.clear();
        toasts.clear();
        if (!c.networkStored)
            ASSERT_TRUE(Utils::deleteFromSecureStore(QStringLiteral("networkData")));
        // An edit held in memory only: asking whether a network is stored must not undo it.
        const ZelvoNetworkModelPtr current = AppState::userCurrentNetwork;
        current->friendlyName = QStringLiteral("a name not stored yet");
        const qint64 start = clock.elapsedMs();
        page->updateList(true);
        drain();
        EXPECT_TRUE(page->loading());
        advance(30000);
        EXPECT_EQ(since(pageTunnels.checks, start), (std::vector<qint64>{0, 3000, 6000, 9000}));
        EXPECT_EQ(since(pageTunnels.starts, start), c.starts);
        EXPECT_EQ(toasts.contains(QStringLiteral("The VPN could not be started. Please try again.")), c.toast) << toasts.join('|').toStdString();
        EXPECT_FALSE(page->loading());
        EXPECT_EQ(AppState::userCurrentNetwork, current);
        EXPECT_EQ(AppState::userCurrentNetwork->friendlyName, QStringLiteral("a name not stored yet"));
        if (!c.networkStored)
            ASSERT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(setup));
    }
}

TEST_F(RefreshLoopTest, ThisDeviceRemovedByAnotherAdminLeadsToTheStartScreen)
{
    openPage();
    ASSERT_TRUE(page);
    backend.control({{"op", "removeDevice"}, {"networkID", networkID.toStdString()}, {"deviceID", setup->deviceID.toStdString()}});
    advance(7000);
    ASSERT_TRUE(topScreen<OnboardingScreen>());
    // Opened after a removal: its notice is still to come, or was shown already.
    EXPECT_TRUE(topScreen<OnboardingScreen>()->wasRemovedFromNetwork()
                || snackBars.contains(Utils::getString(QStringLiteral("removed_from_zelvo_network"))))
        << snackBars.join('|').toStdString();
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(pageTunnels.stopped, QStringList{networkID});
    EXPECT_FALSE(AppState::userCurrentNetwork); // it was the only network
}

TEST_F(RefreshLoopTest, ARemovalReportedTwiceMovesOnToTheNextNetworkOnce)
{
    const NetworkSetupResponsePtr other = makeNetwork(); // stored, and current for now
    ASSERT_TRUE(other && other->networkID);
    ASSERT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(setup));
    openPage();
    ASSERT_TRUE(page);
    for (int i = 0; i < 2; ++i)
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::myDeviceWasRemovedFromNetwork));
    advance(1000);
    EXPECT_EQ(pageTunnels.stopped, QStringList{networkID});
    ASSERT_TRUE(AppState::userCurrentNetwork);
    EXPECT_EQ(AppState::currentNetworkID(), other->networkID);
    EXPECT_TRUE(AppState::userNetworkMap->contains(*other->networkID));
    EXPECT_TRUE(AppState::userID); // the account stays
}

TEST_F(RefreshLoopTest, ASecondTryAgainWhileTheFirstRunsRunsNoSecondHardStop)
{
    const QString exitNode = addDevice({{"exitNode", true}, {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.7"}});
    clock.setAutoAdvance(true);
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(exitNode)));
    clock.setAutoAdvance(false);
    openPage();
    AppState::userCurrentNetwork->deviceIDExitNode = exitNode;
    page->tapTryAgain();
    clock.advanceBy(100);
    page->tapTryAgain();
    EXPECT_FALSE(page->active());
    EXPECT_TRUE(waitUntil([&] { return page->active() && !page->loading() && page->backendCallsInFlight() == 0; }));
    EXPECT_EQ(requests("removeExitNode"), 1);
}

// Joining another network from the switcher ends on the page with the joined message: the
// join's own notice opens no switcher over the pairing screen, and the pairing screen itself
// goes (not whatever stands over it).
TEST_F(RefreshLoopTest, AJoinFromTheSwitcherEndsOnThePageWithItsMessage)
{
    int switchers = 0;
    std::function<void()> joinAnother;
    NetworkPageRoutes::networkSwitcher = [&](const ScreenContext &, std::function<void()> join) {
        ++switchers;
        joinAnother = std::move(join);
    };
    std::function<void()> onJoined;
    NetworkPageRoutes::joinAnotherNetwork = [&](std::function<void()> joined) {
        onJoined = std::move(joined);
        return PlaceholderPage::makeRoute(QStringLiteral("join_zelvo_network"), QStringLiteral("AddNetworkQrCodeScreen"), true);
    };
    openPage();
    page->openNetworkSwitcher();
    ASSERT_EQ(switchers, 1);
    ASSERT_TRUE(joinAnother);
    joinAnother();
    ASSERT_TRUE(onJoined);
    Route *pairing = Navigator::instance().top();
    ASSERT_TRUE(pairing && qobject_cast<PlaceholderPage *>(pairing->screen()));
    joinAnother(); // a second tap opens no second pairing screen
    EXPECT_EQ(Navigator::instance().top(), pairing);

    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::zelvoWasJoined));
    drain();
    EXPECT_EQ(switchers, 1);
    // Something opened over the pairing screen meanwhile stays; the pairing screen goes.
    Route *over = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("over"), QStringLiteral("Dialog"), true));
    onJoined();
    drain();
    EXPECT_FALSE(Navigator::instance().contains(pairing));
    EXPECT_TRUE(Navigator::instance().contains(over));
    EXPECT_TRUE(snackBars.contains(Utils::getString(QStringLiteral("zelvo_network_joined_successfully"))))
        << snackBars.join('|').toStdString();
}

TEST_F(RefreshLoopTest, APendingLinkIsTakenHalfASecondAfterTheStart)
{
    AppContexts::pendingAddDeviceLink = QStringLiteral("zelvomesh://add/AB12CD34EF56GH");
    openPage();
    EXPECT_FALSE(AppContexts::pendingAddDeviceLink);
    EXPECT_FALSE(topScreen<NicknameSheet>());
    advance(ZelvomeshPage::pendingLinkDelayMs);
    ASSERT_TRUE(topScreen<NicknameSheet>());
    EXPECT_FALSE(topScreen<NicknameSheet>()->isUser());
}

// A hub of 300 devices, each named after `label`.
QList<GroupModelPtr> bigHub(const QString &label)
{
    auto hub = std::make_shared<GroupModel>();
    hub->groupID = QStringLiteral("hub-1");
    hub->groupName = QStringLiteral("Hub");
    hub->devices.emplace();
    for (int i = 0; i < 300; ++i) {
        auto device = std::make_shared<Device>();
        device->deviceID = QStringLiteral("d%1").arg(i);
        device->deviceInfo = std::make_shared<DeviceInfo>();
        device->deviceInfo->name = label + QString::number(i);
        hub->devices->insert(device->deviceID, device);
    }
    return {hub};
}

TEST(PageListSlices, ALargeListComesInSlicesAndAnUpdateUnderWaySupersededLeavesNoTrace)
{
    zelvo::test::VirtualScheduler clock;
    PageListModel list;
    int updated = 0;
    QObject::connect(&list, &PageListModel::rowsUpdated, [&updated] { ++updated; });
    list.update(bigHub(QStringLiteral("old ")), {});
    EXPECT_EQ(list.count(), 0); // worked out a slice at a time
    const QList<GroupModelPtr> hubs = bigHub(QStringLiteral("new "));
    list.update(hubs, {});
    clock.runDue();
    EXPECT_EQ(updated, 1);
    ASSERT_EQ(list.count(), 301);
    EXPECT_EQ(list.rows(), PageListModel::rowsOf(hubs, {}, {}, false));

    // The model going while its rows are being made: nothing more happens.
    auto *gone = new PageListModel;
    gone->update(hubs, {});
    delete gone;
    clock.runDue();
}

} // namespace
