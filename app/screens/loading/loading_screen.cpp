/*
 * Builds the splash route and runs two one-shot timers from mount: one sets showLogo after
 * logoDelayMs, the other calls leave() after leaveDelayMs; disposing stops both, so neither fires
 * on a disposed screen.
 */
#include "screens/loading/loading_screen.h"

#include "screens/loading/start_screen_route.h"
#include "shell/assets.h"
#include "shell/navigator.h"
#include "shell/route.h"

Route *LoadingScreen::makeRoute() { return new Route(view(), new LoadingScreen); }

QUrl LoadingScreen::view()
{
    return viewUrl(QStringLiteral("Zelvomesh.Screens.Loading"), QStringLiteral("LoadingScreenView"));
}

QUrl LoadingScreen::markImage() const
{
    return Assets::url(QStringLiteral("assets/images/splash/korvan_mark.png"));
}

QUrl LoadingScreen::logoImage() const
{
    return Assets::url(QStringLiteral("assets/images/splash/korvan_logo.png"));
}

void LoadingScreen::onMounted()
{
    m_logoTimer.startSingleShot(logoDelayMs, [this] {
        m_showLogo = true;
        emit showLogoChanged();
    });
    m_leaveTimer.startSingleShot(leaveDelayMs, [this] { leave(); });
}

void LoadingScreen::onDisposed()
{
    m_logoTimer.stop();
    m_leaveTimer.stop();
}

void LoadingScreen::leave()
{
    // leave() runs from a timer, and with no mounted screen or no route there is nothing to
    // replace.
    if (!mounted() || !route())
        return;
    // Only the splash goes; anything shown above it (an overlay) stays.
    Navigator::instance().replace(route(), makeStartScreenRoute(false));
}
