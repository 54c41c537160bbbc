// The private-server screen against the stand-in: regions, refusals, the picker, routing this
// device through the server and destroying it.
#include "private_server_fixture.h"
#include "screens/main_page/placeholder_page.h"

#include "core/security/stored_preferences.h"
#include "screens/help_video/video_media_loader.h"

namespace {

// Builds one region entry in the shape the seed op takes. The tests pass the same name as the
// entry's map key and as its regionName, which tapRegion and the recents later look up.
Json region(const char *country, const char *city, const char *iso, const char *name)
{
    return Json{{"country", country}, {"city", city}, {"isoCode", iso}, {"regionName", name}};
}

// One row of the group list, read back through the model's roles so the checks see what the view
// would be given.
struct Row {
    QString section;
    QString title;
    QString subtitle;
    QStringList labels;
};

// Walks the screen's group model from row 0 up. For each row it copies section, title and
// subtitle, and collects the "label" of every region choice in RegionsRole. The vector's order is
// the display order, which the tests compare index by index.
std::vector<Row> rows(ZelvoVPNScreen *screen)
{
    std::vector<Row> out;
    RegionGroupListModel *model = screen->groups();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i);
        // Labels start empty and are filled from RegionsRole just below.
        Row row{model->data(index, RegionGroupListModel::SectionRole).toString(),
                model->data(index, RegionGroupListModel::TitleRole).toString(),
                model->data(index, RegionGroupListModel::SubtitleRole).toString(),
                {}};
        // A choice with no "label" key adds an empty string, so a missing label still changes the
        // count and fails the comparison.
        for (const QVariant &choice : model->data(index, RegionGroupListModel::RegionsRole).toList())
            row.labels << choice.toMap().value(QStringLiteral("label")).toString();
        out.push_back(row);
    }
    return out;
}

} // namespace

// Six regions in three countries, with Frankfurt and Virginia each offered twice. The expected
// rows are one recents row, one quick_start row and then one standard row per country: Germany,
// Japan, United States. The recents row holds only Iowa because "gone-region" matches no seeded
// region.
TEST_F(PrivateServerTest, RegionsAreGroupedBySpeedAndCountryWithRecentsFirst)
{
    Json regions = Json::object();
    regions["us-east1"] = region("United States", "Virginia", "US", "us-east1");
    regions["do-fra1"] = region("Germany", "Frankfurt", "DE", "do-fra1");
    regions["us-central1"] = region("United States", "Iowa", "US", "us-central1");
    regions["europe-west3"] = region("Germany", "Frankfurt", "DE", "europe-west3");
    regions["us-east4"] = region("United States", "Virginia", "US", "us-east4");
    regions["asia-northeast1"] = region("Japan", "Tokyo", "JP", "asia-northeast1");
    backend.control(Json{{"op", "seed"}, {"regions", regions}});
    // The newest recent first; one recent region is no longer offered.
    Utils::saveRecentVpnRegion(QStringLiteral("gone-region"));
    // Saved last, so us-central1 is the newest recent; "gone-region" is the older one that is no
    // longer offered.
    Utils::saveRecentVpnRegion(QStringLiteral("us-central1"));

    ZelvoVPNScreen *screen = mountScreen();
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
    const std::vector<Row> shown = rows(screen);
    // Five rows: recents, quick_start, and three standard rows, one per country.
    ASSERT_EQ(shown.size(), 5u);
    const std::vector<std::pair<QString, QString>> expected = {
        {"recents", "United States - US"}, {"quick_start", "Germany - DE"}, {"standard", "Germany - DE"},
        {"standard", "Japan - JP"},        {"standard", "United States - US"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].section, expected[i].first) << i;
        EXPECT_EQ(shown[i].title, expected[i].second) << i;
    }
    // Only the offered recent shows up, under its city label.
    EXPECT_EQ(shown[0].labels, QStringList{QStringLiteral("Iowa")});
    EXPECT_EQ(shown[1].subtitle, QStringLiteral("Frankfurt"));
    // A city that is the first city of an earlier region of the group is numbered.
    EXPECT_EQ(shown[4].labels, (QStringList{QStringLiteral("Virginia"), QStringLiteral("Iowa"),
                                            QStringLiteral("Virginia (Data Center 2)")}));

    // No recent left that is offered: the section goes.
    Utils::clearRecentVpnRegions();
    // The only recent left is one that is not offered. Refetching must drop the recents row,
    // leaving four rows that start with quick_start.
    Utils::saveRecentVpnRegion(QStringLiteral("gone-region"));
    // fetchRegions reruns on the already-mounted screen, so the groups are rebuilt from the
    // current recents without mounting again.
    zelvo::test::runTask(screen->fetchRegions());
    EXPECT_EQ(rows(screen).size(), 4u);
    EXPECT_EQ(rows(screen)[0].section, QStringLiteral("quick_start"));
}

// An empty region map gives the NoRegions view. Then a server is started in asia-south1 and that
// region is withdrawn from the offer. Mounting now finds a server outside the offered regions and
// shows SomethingWentWrong.
TEST_F(PrivateServerTest, NoRegionsAndAServerOutsideTheOfferedRegionsShowTheirNotices)
{
    backend.control(Json{{"op", "seed"}, {"regions", Json::object()}});
    EXPECT_EQ(mountScreen()->view(), ZelvoVPNScreen::View::NoRegions);

    Json regions = Json::object();
    regions["europe-west3"] = region("Germany", "Frankfurt", "DE", "europe-west3");
    regions["asia-south1"] = region("India", "Mumbai", "IN", "asia-south1");
    backend.control(Json{{"op", "seed"}, {"regions", regions}});
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("asia-south1"))));
    regions.erase("asia-south1");
    backend.control(Json{{"op", "seed"}, {"regions", regions}});
    // Reset so the next mount reads the reseeded list instead of a cached one that still holds
    // asia-south1.
    AppState::allVMRegions.reset();
    EXPECT_EQ(mountScreen()->view(), ZelvoVPNScreen::View::SomethingWentWrong);
}

// Runs once with the tab screen and once with the picker, which is what mountScreen's flag
// chooses. A device-role tap on a region gets only the refusal snack bar: no recent is saved, no
// route is pushed and starting stays false. The stop is refused the same way.
TEST_F(PrivateServerTest, ANonAdminTapOnlyShowsTheRefusal)
{
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "picker" : "tab");
        ZelvoVPNScreen *screen = mountScreen(selection);
        // The role changes after mounting, so the refusal comes from the tap itself and not from
        // how the screen loaded.
        AppState::userRole = ZelvomeshRole::device;
        backend.clearLog();
        clearSnackBars();
        zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().first()->regions.first()));
        // Runs the timed work that is due now, so snack bars queued by the tap are recorded before
        // the check.
        clock.runDue();
        EXPECT_EQ(snackBars, QStringList{QStringLiteral("only_owners_can_start_the_vpn_server")});
        EXPECT_TRUE(Utils::getRecentVpnRegions().isEmpty());
        EXPECT_EQ(Navigator::instance().depth(), 0);
        EXPECT_FALSE(screen->starting());

        // The server card's destroy is refused the same way.
        clearSnackBars();
        zelvo::test::runTask(screen->confirmStopVPN());
        clock.runDue();
        EXPECT_EQ(snackBars, QStringList{QStringLiteral("only_owners_can_stop_the_vpn_server")});
        // The log was cleared before the start tap, so an empty log means neither refused tap
        // reached the backend.
        EXPECT_TRUE(backend.requests().empty());
        // Back to owner so the next pass mounts and loads as an owner.
        AppState::userRole = ZelvomeshRole::owner;
    }
}

// pickRegion pushes a bottom sheet holding a ZelvoVPNScreen titled with the given text. Its task
// resolves to the tapped region, or to null when the sheet is popped without a tap. The tapped
// region becomes the newest recent, but no server is started.
TEST_F(PrivateServerTest, ThePickerHandsBackTheTappedRegionAndKeepsItRecent)
{
    QCoro::Task<CountryRegionModelPtr> picking = ZelvoVPNScreen::pickRegion(QStringLiteral("Where to?"));
    Route *sheet = Navigator::instance().top();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->kind(), Route::Kind::BottomSheet);
    auto *screen = qobject_cast<ZelvoVPNScreen *>(sheet->screen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->appBarTitle(), QStringLiteral("Where to?"));
    // tapRegion looks the region up by name, so it must wait until the list has loaded.
    ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));

    screen->tapRegion(QStringLiteral("europe-west3"));
    const CountryRegionModelPtr chosen = zelvo::test::runTask(std::move(picking));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->regionName, QStringLiteral("europe-west3"));
    EXPECT_EQ(Navigator::instance().depth(), 0);
    EXPECT_EQ(QString::fromStdString(Utils::getRecentVpnRegions().value(0).value("regionName", std::string())),
              QStringLiteral("europe-west3"));
    // Picking only hands the region back; no start request reaches the backend.
    EXPECT_TRUE(requests("startZelvoVPNServer").empty());

    // Closed without a tap: no region.
    QCoro::Task<CountryRegionModelPtr> closed = ZelvoVPNScreen::pickRegion();
    Navigator::instance().pop();
    EXPECT_FALSE(zelvo::test::runTask(std::move(closed)));

    // Held inside another screen's sheet (the assistant's region sheet): the tap ends that sheet.
    Route *host = PlaceholderPage::makeRoute(QStringLiteral("sheet"), QStringLiteral("host"));
    QVariant hostResult;
    host->onPopped([&hostResult](const QVariant &result) { hostResult = result; });
    Navigator::instance().push(host);
    // Built and mounted directly rather than through pickRegion, so the only route on the stack is
    // the host's.
    auto *embedded = new ZelvoVPNScreen(true, std::nullopt, false);
    embedded->setParent(host->screen());
    embedded->mount();
    ASSERT_TRUE(waitUntil([embedded] { return embedded->firstLoadDone(); }));
    embedded->tapRegion(QStringLiteral("europe-west3"));
    // The host's result arrives asynchronously after the tap, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&hostResult] { return hostResult.isValid(); }));
    EXPECT_EQ(Navigator::instance().depth(), 0);
    ASSERT_TRUE(hostResult.canConvert<CountryRegionModelPtr>());
    EXPECT_EQ(hostResult.value<CountryRegionModelPtr>()->regionName, QStringLiteral("europe-west3"));
}

// Cancelling the start confirmation pops the dialog and sends no start request, but the region was
// already recorded as the newest recent.
TEST_F(PrivateServerTest, CancellingTheStartDialogStillMakesTheRegionRecent)
{
    ZelvoVPNScreen *screen = mountScreen();
    zelvo::test::runTask(screen->confirmStartVPN(screen->allGroups().last()->regions.first()));
    Route *top = Navigator::instance().top();
    // Takes the top route's screen only if it is a ConfirmDialog; a missing route or another
    // screen type fails the assert instead of crashing.
    auto *dialog = top ? qobject_cast<ConfirmDialog *>(top->screen()) : nullptr;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("start_zelvo_vpn_server"));
    dialog->cancel();
    EXPECT_EQ(Navigator::instance().depth(), 0);
    ASSERT_FALSE(screen->recents().isEmpty());
    // The recents group's first region is the very region passed to confirmStartVPN, the first
    // region of the last group.
    EXPECT_EQ(screen->recents().first()->regions.first(), screen->allGroups().last()->regions.first());
    EXPECT_FALSE(screen->starting());
    EXPECT_TRUE(requests("startZelvoVPNServer").empty());
}

// A running server makes the mount show the Server view, with its title and "exit_ip " plus the
// VM's public IP. Each tapConnect toggles the route: the first sends useExitNode with the server's
// device ID, the next sends removeExitNode with the same ID. Two full rounds run.
TEST_F(PrivateServerTest, ConnectingAndStoppingTheRouteThroughTheServer)
{
    const VirtualMachinePtr vm = zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("europe-west3")));
    ASSERT_TRUE(vm && vm->deviceID);
    ZelvoVPNScreen *screen = mountScreen();
    ASSERT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    EXPECT_EQ(screen->serverTitle(), QStringLiteral("Germany - DE"));
    EXPECT_EQ(screen->serverExitIp(), QStringLiteral("exit_ip ") + *vm->publicIP);
    EXPECT_FALSE(screen->usingExitNode());

    // The first connection plays the connected video; later ones do not.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        backend.clearLog();
        screen->tapConnect();
        ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
        ASSERT_EQ(requests("useExitNode").size(), 1u);
        EXPECT_EQ(requests("useExitNode")[0]["request"]["exitNodeDeviceID"], vm->deviceID->toStdString());
        EXPECT_TRUE(screen->usingExitNode());
        // Still one entry in round 2: only the first connection played the video.
        EXPECT_EQ(videos.size(), 1);

        backend.clearLog();
        screen->tapConnect();
        ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
        ASSERT_EQ(requests("removeExitNode").size(), 1u);
        EXPECT_EQ(requests("removeExitNode")[0]["request"]["exitNodeDeviceID"], vm->deviceID->toStdString());
        EXPECT_FALSE(screen->usingExitNode());
        // Disconnecting keeps the server page; it does not return to the region list.
        EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    }
    EXPECT_EQ(videos, QList<PromoVideoType>{PromoVideoType::connected});
}

// Every opening of the connected video is recorded in videos. connectedVideoSeen turns true only
// after an opening that had media to play. So an opening without media is repeated on the next
// connection, and after one real showing it stops.
TEST_F(PrivateServerTest, TheConnectedVideoIsSeenOnlyOnceItWasShown)
{
    const VirtualMachinePtr vm = zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("europe-west3")));
    ASSERT_TRUE(vm && vm->deviceID);
    ZelvoVPNScreen *screen = mountScreen();
    ASSERT_EQ(screen->view(), ZelvoVPNScreen::View::Server);

    // No media to play it with (as when the media library cannot be loaded): the page opens and
    // closes without showing it.
    VideoMediaLoader::useFactory([]() -> VideoMedia * { return nullptr; });
    skipVideos = false;
    screen->tapConnect();
    ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
    // Both are restored at once, so the later connections take the normal path.
    VideoMediaLoader::useFactory(nullptr);
    skipVideos = true;
    EXPECT_TRUE(screen->usingExitNode());
    // The page opened once even though nothing could be shown.
    EXPECT_EQ(videos, QList<PromoVideoType>{PromoVideoType::connected});
    EXPECT_FALSE(Utils::connectedVideoSeen());

    // The next connection plays it again; once shown it is not played again.
    for (const int connection : {2, 3}) {
        SCOPED_TRACE(connection);
        screen->tapConnect();
        // Waits for the disconnect to finish as well as loading, so the following tap is a connect
        // and not a second disconnect.
        ASSERT_TRUE(waitUntil([screen] { return !screen->loading() && !screen->usingExitNode(); }));
        screen->tapConnect();
        ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
        EXPECT_TRUE(screen->usingExitNode());
    }
    // Connection 2 played it again because the first showing had no media. Connection 3 did not,
    // since by then it had been seen.
    EXPECT_EQ(videos, (QList<PromoVideoType>{PromoVideoType::connected, PromoVideoType::connected}));
    EXPECT_TRUE(Utils::connectedVideoSeen());
}

// The first destroy meets an injected deviceRemove error. The server stays with the same device
// ID, the view stays Server, a failure snack bar shows, and the elapsed counter goes from 42.01 to
// 0.01. The second destroy sends one deviceRemove for the server's ID and returns to Regions with
// the success message. This device no longer uses an exit node.
TEST_F(PrivateServerTest, DestroyingTheServerAndAFailedDestroyThatKeepsIt)
{
    const QString serverID = runningServerUsedByThisDevice();
    ZelvoVPNScreen *screen = mountScreen();
    ASSERT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    // A known value, so the test can check what the failed stop leaves there.
    AppState::vpnStartElapsedSeconds = 42.01;

    backend.fault(Json{{"kind", "error"}, {"function", "deviceRemove"}, {"text", "refused"}});
    zelvo::test::runTask(screen->confirmStopVPN());
    // confirmStopVPN only raises the confirm dialog. Accepting it starts the removal, which ends
    // when loading clears.
    ASSERT_TRUE(confirmTopDialog());
    ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    ASSERT_TRUE(screen->server());
    EXPECT_EQ(screen->server()->deviceID, serverID);
    EXPECT_EQ(snackBars.last(), QStringLiteral("failed_to_stop_vpn_server"));
    EXPECT_EQ(AppState::vpnStartElapsedSeconds, 0.01);

    clearSnackBars();
    // The log is cleared so the count below sees only the successful attempt.
    backend.clearLog();
    zelvo::test::runTask(screen->confirmStopVPN());
    ASSERT_TRUE(confirmTopDialog());
    ASSERT_TRUE(waitUntil([screen] { return !screen->loading(); }));
    ASSERT_EQ(requests("deviceRemove").size(), 1u);
    EXPECT_EQ(requests("deviceRemove")[0]["request"]["deviceID"], serverID.toStdString());
    EXPECT_FALSE(screen->server());
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
    EXPECT_EQ(snackBars.last(), QStringLiteral("Zelvo VPN removed successfully.\nNo Logs, no data stored.\nYou're safe now."));
    EXPECT_FALSE(Utils::isDeviceUsingExitNode());
}

// A server removed outside the screen, here through ApiCaller as the network page would, stays on
// the screen while listing the network groups fails. It is dropped only once a listing succeeds.
TEST_F(PrivateServerTest, AServerRemovedElsewhereIsForgottenOnlyAfterASuccessfulListing)
{
    const VirtualMachinePtr vm = zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("europe-west3")));
    ZelvoVPNScreen *screen = mountScreen();
    ASSERT_EQ(screen->view(), ZelvoVPNScreen::View::Server);
    // The network page removes it.
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().removeDevice(*vm->deviceID, AppState::userCurrentNetwork->networkSetupResponse)));

    // listNetworkGroups answers with an injected server error until the faults are cleared below.
    // A failed listing must not count as the server being gone.
    backend.fault(Json{{"kind", "json500"}, {"function", "listNetworkGroups"}, {"count", -1}});
    zelvo::test::runTask(screen->fetchGroups());
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Server);

    backend.control(Json{{"cmd", "clearFaults"}});
    zelvo::test::runTask(screen->fetchGroups());
    // The successful listing no longer contains the server, so it is forgotten and the region list
    // returns.
    EXPECT_FALSE(screen->server());
    EXPECT_EQ(screen->view(), ZelvoVPNScreen::View::Regions);
}
