/*
 * Runs the root screen's lifecycle. On mount it pushes the start page into an empty navigator,
 * handles the start link and then follows later ones, and checks reachability once, stopping every
 * tunnel on a failure. Warning checks start after 10 s and repeat every 60 s. Answers, polled or
 * posted, pass through handleWarning, which removes, keeps or replaces the overlay. The overlay is
 * pushed 500 ms later, counted in openOverlays, and uncounted in overlayEnded when its route pops.
 * restart clears the shared warning, route and count before the lifecycle begins again.
 */
#include "shell/my_app.h"

#include "core/state/app_state.h"
#include "core/reachability/reachability.h"
#include "core/base/settings.h"
#include "core/operations/warnings.h"
#include "core/events/app_notification_center.h"
#include "shell/app_contexts.h"
#include "shell/deep_link_receiver.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/screen_routes.h"
#include "shell/snack_bar_messenger.h"
#include "shell/tunnel_control.h"
#include "shell/warning_overlay.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcMyApp, "zelvo.root")

MyApp &MyApp::instance()
{
    // Allocated once and never freed, so the singleton outlives the QML engine.
    static MyApp *app = new MyApp;
    return *app;
}

MyApp *MyApp::create(QQmlEngine *, QJSEngine *)
{
    MyApp *app = &instance();
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

QUrl MyApp::rootView() { return viewUrl(QStringLiteral("Zelvomesh"), QStringLiteral("Main")); }

namespace {
// Function-local statics, so the hooks can be set before the root is first used whatever the
// static initialisation order.
std::function<Route *()> &startRoute()
{
    static std::function<Route *()> makeRoute;
    return makeRoute;
}
} // namespace

void MyApp::setStartRoute(std::function<Route *()> makeRoute) { startRoute() = std::move(makeRoute); }

namespace {
std::function<QCoro::Task<>()> &startupCheckWait()
{
    static std::function<QCoro::Task<>()> wait;
    return wait;
}
} // namespace

void MyApp::setStartupCheckWait(std::function<QCoro::Task<>()> wait) { startupCheckWait() = std::move(wait); }

void MyApp::onMounted()
{
    // Only an empty navigator gets the start page, so mounting again does not stack a second one.
    if (Navigator::instance().depth() == 0 && startRoute())
        Navigator::instance().push(startRoute()());

    initDeepLinks();
    checkVpnConnection();
    // Warnings posted by other code take the same path as polled ones.
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::warningReceived), this,
                                     [this](const QVariant &value) {
                                         if (value.canConvert<WarningModelPtr>())
                                             handleWarning(value.value<WarningModelPtr>());
                                     });
    // The callback checks mounted() again because the root may have been disposed during the 10 s.
    m_firstCheck.startSingleShot(firstWarningCheckDelayMs, [this] {
        if (mounted())
            startWarningChecks();
    });
}

void MyApp::onDisposed()
{
    // Disconnects and stops every timer so no later callback acts on a disposed root.
    disconnect(m_linkSubscription);
    m_firstCheck.stop();
    m_warningTimer.stop();
    m_overlayTimer.stop();
    removeWarningOverlay();
    AppNotificationCenter::unsubscribe(this);
}

void MyApp::restart()
{
    // Clears what onDisposed leaves so the next mount starts with no warning, route or open
    // overlay.
    dispose();
    m_currentWarning = nullptr;
    m_overlayRoute = nullptr;
    setOpenOverlays(0);
    resetLifecycle();
}

void MyApp::built()
{
    // Called by the view once built; the navigator and messengers attach to this root.
    AppContexts::setLastBuildContext(this);
    Navigator::instance().attach();
    SnackBarMessenger::instance().attach();
    ToastMessenger::instance().attach();
}

QCoro::Task<> MyApp::initDeepLinks()
{
    // After each await, self and mounted() are checked because the root may be disposed while the
    // link is read.
    QPointer<MyApp> self(this);
    DeepLinkReceiver &receiver = DeepLinkReceiver::instance();
    try {
        const std::optional<QString> initial = co_await receiver.getInitialLink();
        if (self && initial)
            self->handleDeepLink(*initial);
    } catch (const std::exception &error) {
        qCInfo(lcMyApp) << "the start's link could not be read:" << error.what();
    }
    if (!self || !mounted())
        co_return;
    // Later links are followed only from here; the connection is kept so onDisposed can cut it.
    m_linkSubscription = connect(&receiver, &DeepLinkReceiver::linkReceived, this, &MyApp::handleDeepLink);
}

QCoro::Task<> MyApp::checkVpnConnection()
{
    QPointer<MyApp> self(this);
    // A process started now would hold up the first frame: the fork and the pages it shares.
    if (const auto wait = startupCheckWait()) {
        QCoro::Task<> waited = wait();
        co_await std::move(waited);
        if (!self)
            co_return;
    }
    // Both are asked, whatever the first answered.
    const bool gateway = co_await Utils::pingProxy();
    const bool internet = co_await Utils::pingApple();
    if (!self || !mounted())
        co_return;
    // Either failing is enough: the gateway answering while the internet does not still stops
    // every tunnel.
    if (!gateway || !internet) {
        qCInfo(lcMyApp) << "at start the gateway answered" << gateway << "and the internet" << internet
                        << "- stopping every tunnel";
        co_await TunnelControl::instance().stopAllTunnels();
    }
}

void MyApp::handleDeepLink(const QString &link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    // A join pass is an https link on the configured web domain whose first path segment is "bp";
    // for "/bp/ABC/x" the code is "ABC" and further segments are ignored.
    if (scheme == QLatin1String("https") && url.host() == zelvo::settings().webDomain) {
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (segments.size() >= 2 && segments[0] == QLatin1String("bp")) {
            const QString code = segments[1];
            // Without a navigator the code waits in pendingOrvellaPassCode for the start screen.
            if (!Navigator::instance().exists()) {
                AppContexts::pendingOrvellaPassCode = code;
            } else {
                if (Route *route = ScreenRoutes::makeJoinPass(code))
                    Navigator::instance().push(route);
            }
            return;
        }
    }
    if (scheme == QLatin1String("zelvomesh")) {
        // The link is always stored first, so a network page made later can still take it when no
        // page observes yet.
        AppContexts::pendingAddDeviceLink = link;
        if (Navigator::instance().exists()) {
            const QString name = QString::fromLatin1(AppNotificationName::deepLinkAddDevice);
            // A link that reaches a network page now is handled there once: a page made later
            // must not add the same device again.
            if (AppNotificationCenter::observerCount(name) > 0)
                AppContexts::pendingAddDeviceLink.reset();
            AppNotificationCenter::post(name, link);
        }
    }
}

void MyApp::startWarningChecks()
{
    checkForWarningsNow();
    // One check at once, then every 60 s.
    m_warningTimer.startPeriodic(warningCheckIntervalMs, [this] { checkForWarningsNow(); });
}

QCoro::Task<> MyApp::checkForWarningsNow()
{
    QPointer<MyApp> self(this);
    const WarningModelPtr warning = co_await Utils::checkForWarnings();
    if (!self || !mounted())
        co_return;
    handleWarning(warning);
    emit warningChecked();
}

void MyApp::handleWarning(const WarningModelPtr &warning)
{
    // No warning: any open overlay goes and the current warning is forgotten.
    if (!warning) {
        if (m_openOverlays > 0)
            removeWarningOverlay();
        m_currentWarning = nullptr;
        return;
    }
    // A dismissed warning stays hidden unless it blocks; a blocking one returns even after
    // dismissal.
    if (!warning->block && AppState::dismissedWarningIds.contains(warning->warningID))
        return;
    // The same warning stays shown until expiresAt; a check after that removes it.
    if (m_currentWarning && m_currentWarning->warningID == warning->warningID) {
        if (zelvo::nowMsSinceEpoch() < warning->expiresAt)
            return;
        removeWarningOverlay();
        return;
    }
    // A different warning replaces the shown one.
    removeWarningOverlay();
    m_currentWarning = warning;
    showWarningOverlay(warning);
}

void MyApp::showWarningOverlay(const WarningModelPtr &warning)
{
    // The warning is captured by value so the callback can compare it with whatever is current
    // after the 500 ms.
    m_overlayTimer.startSingleShot(overlayDelayMs, [this, warning] {
        if (!mounted())
            return;
        // A later check may have replaced or closed this warning meanwhile.
        if (m_currentWarning != warning || m_overlayRoute)
            return;
        if (!Navigator::instance().exists()) {
            // The retry runs showWarningOverlay again, so it waits 1 s and then the 500 ms delay:
            // a first try at 500 ms retries at 2000 ms.
            m_overlayTimer.startSingleShot(overlayRetryMs, [this, warning] { showWarningOverlay(warning); });
            return;
        }
        auto *overlay = new WarningOverlay(warning);
        Route *route = WarningOverlay::makeRoute(overlay);
        // Dismissing removes the route, whose pop then calls overlayEnded again to clear state and
        // lower the count.
        overlay->onDismiss([this, route, warning] { overlayEnded(route, warning, true); });
        route->onPopped([this, route, warning](const QVariant &) { overlayEnded(route, warning, false); });
        m_overlayRoute = route;
        Navigator::instance().push(route);
        setOpenOverlays(m_openOverlays + 1);
    });
}

void MyApp::overlayEnded(Route *route, const WarningModelPtr &warning, bool dismissed)
{
    if (dismissed) {
        // The dismiss action: marked dismissed, then the route leaves and is counted below.
        AppState::dismissedWarningIds.insert(warning->warningID);
        Navigator::instance().remove(route);
        return;
    }
    // Cleared only when still the same route or warning, so the pop of an older overlay leaves a
    // newer one alone.
    if (m_overlayRoute == route)
        m_overlayRoute = nullptr;
    if (m_currentWarning == warning)
        m_currentWarning = nullptr;
    setOpenOverlays(m_openOverlays - 1);
}

void MyApp::removeWarningOverlay()
{
    // The route is removed only while one is counted open; the count falls when its pop reaches
    // overlayEnded.
    if (Navigator::instance().exists() && m_openOverlays > 0 && m_overlayRoute)
        Navigator::instance().remove(m_overlayRoute);
    m_currentWarning = nullptr;
}

void MyApp::setOpenOverlays(int count)
{
    // Clamped at zero so an extra pop never makes the count negative; the signal fires only on a
    // change.
    count = std::max(0, count);
    if (m_openOverlays == count)
        return;
    m_openOverlays = count;
    emit openOverlaysChanged();
}
