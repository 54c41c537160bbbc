// The exit-node screen against the stand-in backend: choosing an exit node for this device and
// for another, refusals reported, and no request without the current network's setup.
#include "network_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/state/display_names.h"
#include "core/utils/translations.h"
#include "screens/devices/exit_node_screen.h"
#include "shell/route.h"

#include <QPointer>

namespace {

// Public IP of the exit device, which lets choosing it reach the backend.
const char *kExitIp = "198.51.100.7";

class ExitNodeScreenTest : public NetworkScreenTest {
protected:
    // Builds a network with this device plus two more. exitID is broadcast with a public IP.
    // laptopID has an exit-node part but is not broadcast.
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        makeNetwork();
        me = *AppState::currentDeviceID();
        exitID = addDevice({{"exitNode", true}, {"broadcastedAsExitNode", true}, {"publicIp", kExitIp},
                            {"deviceInfo", {{"name", "Frankfurt box"}, {"model", "linux - box"}}}});
        laptopID = addDevice({{"deviceInfo", {{"name", "Laptop"}, {"model", "windows - laptop"}}}, {"exitNode", true}});
        // listDevices loads the new devices into AppState before any screen reads them.
        listDevices();
        // Counts syncAll posts, so tests can tell whether a successful choice asked for a sync.
        AppNotificationCenter::subscribe(AppNotificationName::syncAll, &recorder, [this](const QVariant &) { ++syncPosts; });
        // The log is cleared after setup, so requestsOf sees only the test's own requests.
        backend.clearLog();
    }

    // Returns a QPointer, so a screen that was deleted reads as null instead of dangling. The
    // onPopped hook counts pops in closed, so tests can tell whether the screen closed itself.
    QPointer<ExitNodeScreen> open(const QString &deviceID)
    {
        DevicePtr device = deviceById(deviceID);
        EXPECT_TRUE(device);
        Route *route = Navigator::instance().push(ExitNodeScreen::makeRoute(device));
        route->onPopped([this](const QVariant &) { ++closed; });
        return qobject_cast<ExitNodeScreen *>(route->screen());
    }
    static QStringList ids(const QList<DevicePtr> &devices)
    {
        QStringList out;
        for (const auto &d : devices)
            out << d->deviceID;
        return out;
    }

    QString me, exitID, laptopID;
    int syncPosts = 0;
    int closed = 0;
};

TEST_F(ExitNodeScreenTest, ChoosingAnExitNodeForThisDeviceRoutesItThroughItAndCloses)
{
    QPointer<ExitNodeScreen> screen = open(me);
    ASSERT_TRUE(screen);
    // The owner sees every device with an exit-node part.
    EXPECT_EQ(ids(screen->candidates()), (QStringList{exitID, laptopID}));
    // The name is read before choosing, because the snack bar text uses the saved display name.
    const QString name = Utils::getUserSavedDeviceName(*deviceById(exitID));

    zelvo::test::runTask(screen->useAsExitNode(deviceById(exitID)));
    flush();

    // Exactly one useExitNode request must carry both IDs.
    const auto used = requestsOf("useExitNode");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["request"]["exitNodeDeviceID"], exitID.toStdString());
    EXPECT_EQ(used[0]["request"]["deviceID"], me.toStdString());
    // The backend lists this device as a user of the exit node (the page's next refresh adds
    // the exit peer to the tunnel).
    listDevices();
    EXPECT_TRUE(Utils::isDeviceUsingExitNode(me));
    EXPECT_EQ(closed, 1);
    // The screen must either be deleted, which makes the QPointer null, or be unmounted.
    EXPECT_FALSE(screen && screen->mounted());
    EXPECT_TRUE(snackBars.contains(name + " is acting as exit node")) << snackBars.join('|').toStdString();
    EXPECT_GE(syncPosts, 1);
}

TEST_F(ExitNodeScreenTest, ChoosingForAnotherDeviceNeverOffersTheDeviceItself)
{
    QPointer<ExitNodeScreen> screen = open(laptopID);
    // The laptop is the target, so it is left out. Only exitID remains among devices with an
    // exit-node part.
    EXPECT_EQ(ids(screen->candidates()), QStringList{exitID});
    EXPECT_FALSE(screen->isThisDevice());

    zelvo::test::runTask(screen->useAsExitNode(deviceById(exitID)));
    flush();
    const auto used = requestsOf("useExitNode");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["request"]["deviceID"], laptopID.toStdString());
    EXPECT_EQ(used[0]["request"]["exitNodeDeviceID"], exitID.toStdString());
    EXPECT_EQ(closed, 1);
    listDevices();
    EXPECT_TRUE(Utils::isDeviceUsingExitNode(laptopID));
    // The choice applies to the laptop only, not to the device the app runs on.
    EXPECT_FALSE(Utils::isDeviceUsingExitNode(me));
}

TEST_F(ExitNodeScreenTest, RefusalsAreReportedAndTheScreenStaysWithItsList)
{
    // A refusal of the backend's own (the server cannot serve itself), then a failed reply.
    const QString name = Utils::getUserSavedDeviceName(*deviceById(exitID));
    QPointer<ExitNodeScreen> screen = open(me);
    // The first fault makes the backend return an error text for useExitNode.
    backend.fault({{"kind", "error"}, {"function", "useExitNode"}, {"text", "the device cannot serve as exit node"}});
    zelvo::test::runTask(screen->useAsExitNode(deviceById(exitID)));
    // The first snack bar has its time, so the second is not queued behind it.
    clock.advanceBy(SnackBarMessenger::defaultDurationMs);
    // The second fault fails the reply itself. Clearing snackBarShowing lets its snack bar show,
    // so both failures are counted.
    backend.fault({{"kind", "json500"}, {"function", "useExitNode"}});
    Elements::snackBarShowing = false;
    zelvo::test::runTask(screen->useAsExitNode(deviceById(exitID)));
    flush();

    ASSERT_TRUE(screen && screen->mounted());
    EXPECT_EQ(closed, 0);
    // After both failures the screen is mounted, not busy and keeps its list. There is no sync
    // post, and channel recorded no calls.
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(ids(screen->candidates()), (QStringList{exitID, laptopID}));
    const QString failure = "Failed to use " + name + " as exit node, please try again.";
    EXPECT_EQ(snackBars.count(failure), 2) << snackBars.join('|').toStdString();
    EXPECT_EQ(syncPosts, 0);
    EXPECT_TRUE(channel->calls.empty());
}

// Without a public IP and listen port no traffic could reach the exit node: choosing one says so
// and asks nothing of the backend.
TEST_F(ExitNodeScreenTest, AnExitNodeWithoutAnAddressAndPortIsNotOfferedToTheBackend)
{
    // In the first case the device has no public IP. In the second it has an IP with an empty
    // exitListenPort.
    const struct {
        const char *what;
        Json device;
    } cases[] = {
        {"no public IP",
         {{"exitNode", true}, {"broadcastedAsExitNode", true}, {"deviceInfo", {{"name", "Attic"}, {"model", "linux - box"}}}}},
        {"a public IP without port",
         {{"exitNode", true}, {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.9"}, {"exitListenPort", ""},
          {"deviceInfo", {{"name", "Cellar"}, {"model", "linux - box"}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addDevice(c.device);
        listDevices();
        QPointer<ExitNodeScreen> screen = open(me);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->candidates().contains(deviceById(id)));
        const QString name = Utils::getUserSavedDeviceName(*deviceById(id));
        // Snack bars are cleared per case, so the exact list comparison below holds.
        snackBars.clear();
        Elements::snackBarShowing = false;

        zelvo::test::runTask(screen->useAsExitNode(deviceById(id)));
        flush();

        EXPECT_TRUE(requestsOf("useExitNode").empty());
        ASSERT_TRUE(screen && screen->mounted());
        EXPECT_FALSE(screen->busy());
        const QString failure = "Failed to use " + name + " as exit node, please try again.";
        EXPECT_EQ(snackBars, QStringList{failure});
        EXPECT_TRUE(channel->calls.empty());
        EXPECT_EQ(syncPosts, 0);
        EXPECT_EQ(closed, 0);
        // State is reset between cases: the navigator is cleared, the snack bar queue is emptied
        // and closed is zeroed.
        Navigator::instance().clear();
        // The next case's snack bar shows at once instead of queueing behind this one.
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        closed = 0;
    }
}

TEST_F(ExitNodeScreenTest, NoRequestWithoutTheCurrentNetworkItsSetupOrItsDeviceId)
{
    const DevicePtr exit = deviceById(exitID);
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        QPointer<ExitNodeScreen> screen = open(me);
        if (missing == 0) {
            AppState::userCurrentNetwork.reset();
        } else {
            // The copy leaves the saved model untouched, so the network can be restored after each
            // round.
            auto copy = std::make_shared<ZelvoNetworkModel>(*network);
            copy->networkSetupResponse = missing == 1 ? nullptr : std::make_shared<NetworkSetupResponse>();
            AppState::userCurrentNetwork = copy;
        }
        // Both calls must return without a request, without a snack bar and with busy false.
        zelvo::test::runTask(screen->useAsExitNode(exit));
        zelvo::test::runTask(screen->updateList());
        EXPECT_FALSE(screen->busy());
        AppState::userCurrentNetwork = network;
        Navigator::instance().clear();
    }
    // Flushing once after all rounds catches any request or snack bar still queued from them.
    flush();
    EXPECT_TRUE(requestsOf("useExitNode").empty());
    EXPECT_TRUE(snackBars.isEmpty());
}

} // namespace
