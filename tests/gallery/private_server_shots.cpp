// The private-server tab: its regions, the start's progress at three moments and the running
// server, against the stand-in (tunnels and pings faked); the help-video player with a subtitle.
#include "gallery.h"

#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/reachability/reachability.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/translations.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QTest>
#include <functional>
#include <stdexcept>

namespace {

// For the shot: tunnels and pings that never leave the process; on its end the navigator is
// emptied while the shot's clock still runs and the stand-in's faults go.
class ServerSession : public QObject {
public:
    ServerSession() { WindowsVpnPlugin::setChannel(channel); }
    ~ServerSession() override
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        Elements::snackBarShowing = false;
        WindowsVpnPlugin::setChannel(nullptr);
        gallery::backend().control(Json{{"op", "set"}, {"serverReadyDelayMs", 0}});
    }
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel = std::make_shared<zelvo::test::FakeVpnChannel>();
    zelvo::test::FakePingRunner ping;
};

// A fresh installation with a network of its own at the stand-in, texts in the gallery's language.
void ownNetwork(gallery::Stage &stage)
{
    gallery::backend();
    AppState::currentTab = TabsEnum::unknown;
    gallery::useLocale();
    Utils::setIsFromChinaCache(false);
    Utils::exitNodeFetchFailures = 0;
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    stage.keep(new ServerSession);
    Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
    AuthService::checkAuthentication();
    Utils::generateAndSaveUserKeys();
    if (!zelvo::test::runTask(ApiCaller::shared().processHandShake()))
        throw std::runtime_error("the handshake with the stand-in failed");
    gallery::ownNetwork();
}

ZelvoVPNScreen *tab(gallery::Stage &stage)
{
    Route *route = Navigator::instance().push(ZelvoVPNScreen::makeTabRoute());
    stage.load("import Zelvomesh\nMain {}");
    QPointer<ZelvoVPNScreen> screen = qobject_cast<ZelvoVPNScreen *>(route->screen());
    if (!stage.waitUntil([&] { return !screen || screen->firstLoadDone(); }) || !screen)
        throw std::runtime_error("the regions did not load");
    return screen;
}

CountryRegionModelPtr region(ZelvoVPNScreen *screen, const QString &name)
{
    for (const auto &group : screen->allGroups())
        for (const auto &r : group->regions)
            if (r->regionName == name)
                return r;
    throw std::runtime_error("no region " + name.toStdString());
}

// Virtual time on by `ms`, timer by timer, each at its deadline, the stand-in's answers taken in
// between until `settled` (loopback replies take real time), the stand-in's clock along with it.
void runFor(gallery::Stage &stage, qint64 ms, const std::function<bool()> &settled)
{
    zelvo::test::VirtualScheduler &clock = stage.clock();
    const qint64 end = clock.elapsedMs() + ms;
    const auto settle = [&] {
        clock.settle();
        QElapsedTimer real;
        real.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!settled() && real.elapsed() < 5000);
    };
    settle();
    while (clock.hasPending() && clock.nextDeadlineMs() <= end) {
        const qint64 before = clock.elapsedMs();
        clock.advanceToNext();
        gallery::backend().control(Json{{"op", "advanceClock"}, {"ms", clock.elapsedMs() - before}});
        settle();
    }
    clock.advanceBy(end - clock.elapsedMs());
    settle();
    stage.advance(0);
}

void regions(gallery::Stage &stage)
{
    ownNetwork(stage);
    Utils::saveRecentVpnRegion(QStringLiteral("europe-west3"));
    tab(stage);
    stage.advance(500);
}

// A start whose server never comes up, `seconds` into it.
void progress(gallery::Stage &stage, qint64 seconds)
{
    ownNetwork(stage);
    gallery::backend().control(Json{{"op", "set"}, {"serverReadyDelayMs", 24LL * 3600 * 1000}});
    ZelvoVPNScreen *screen = tab(stage);
    zelvo::test::runTask(screen->confirmStartVPN(region(screen, QStringLiteral("europe-west3"))));
    auto *dialog = qobject_cast<ConfirmDialog *>(Navigator::instance().top()->screen());
    if (!dialog)
        throw std::runtime_error("the start was not confirmed");
    dialog->confirm();
    QPointer<ZelvoVPNScreen> watched(screen);
    // Each tick's calls answered and the next tick armed.
    runFor(stage, seconds * 1000, [&] { return !watched || !watched->starting() || watched->rotationPending(); });
    // On to the next message's swap, then its fade in.
    bool faded = false;
    for (int step = 0; step < 120 && watched && !(faded && watched->messageOpacity() == 1.0); ++step) {
        faded = faded || watched->messageOpacity() == 0.0;
        runFor(stage, 100, [&] { return !watched || !watched->starting() || watched->rotationPending(); });
    }
    if (!watched || !watched->starting())
        throw std::runtime_error("the start ended early");
    stage.advance(1100);
}

// A server that is up and routes this device, as a finished start leaves it.
void running(gallery::Stage &stage)
{
    ownNetwork(stage);
    // Its device listed at once, whatever the stand-in was left with.
    gallery::backend().control(Json{{"op", "set"}, {"serverReadyDelayMs", 0}});
    const VirtualMachinePtr vm = zelvo::test::runTask(ApiCaller::shared().startZelvoVPNServer(QStringLiteral("europe-west3")));
    if (!vm || !vm->deviceID)
        throw std::runtime_error("the server did not start");
    zelvo::test::runTask(ApiCaller::shared().listGroups());
    zelvo::test::runTask(ApiCaller::shared().useExitNode(*vm->deviceID));
    stage.clock().setAutoAdvance(true);
    zelvo::test::runTask(Utils::updateToShowUsingExitNode());
    stage.clock().setAutoAdvance(false);
    QPointer<ZelvoVPNScreen> screen = tab(stage);
    if (!stage.waitUntil([&] { return !screen || screen->view() == ZelvoVPNScreen::View::Server; }) || !screen)
        throw std::runtime_error("the running server is not shown");
    stage.advance(500);
}

// The first-connection video with its first subtitle on, paused there. Offscreen the window's
// grab holds no video frame, so the shot shows the page's subtitle and controls over black. The video plays in real
// time; the page's wait for it to open runs on the virtual clock, which stands still meanwhile.
void helpVideo(gallery::Stage &stage)
{
    gallery::backend();
    AppState::resetAllFields();
    gallery::useLocale();
    Navigator::instance().clear();
    stage.keep(new ServerSession);
    Route *route = Navigator::instance().push(PromoVideoPlayer::makeRoute(PromoVideoType::connected));
    stage.load("import Zelvomesh\nMain {}");
    QPointer<PromoVideoPlayer> player = qobject_cast<PromoVideoPlayer *>(route->screen());
    QElapsedTimer real;
    real.start();
    while (player && player->subtitleText().isEmpty() && real.elapsed() < 15000)
        QTest::qWait(20);
    if (!player || player->subtitleText().isEmpty())
        throw std::runtime_error("the help video showed no subtitle");
    // The page shows no position, and its cue lasts 1.6 s: the pause needs no real time to settle.
    player->player()->pause();
    stage.advance(300);
}

} // namespace

ZELVO_GALLERY_SHOT("private-server-regions", regions);
ZELVO_GALLERY_SHOT("private-server-progress-early", [](gallery::Stage &s) { progress(s, 10); });
ZELVO_GALLERY_SHOT("private-server-progress-midway", [](gallery::Stage &s) { progress(s, 80); });
ZELVO_GALLERY_SHOT("private-server-progress-late", [](gallery::Stage &s) { progress(s, 150); });
ZELVO_GALLERY_SHOT("private-server-running", running);
ZELVO_GALLERY_SHOT("help-video-subtitle", helpVideo);
