// The start screen for a new user and network creation in its states, against the stand-in.
#include "gallery.h"

#include "core/state/app_state.h"
#include "screens/onboarding/create_network_screen.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"

#include <QPointer>
#include <QQuickItem>
#include <stdexcept>

namespace {

// Searches depth-first, checking `item` before its children and each child's subtree before the
// next child, and returns the first item whose objectName equals `name`; it returns null when
// `item` is null or nothing matches.
QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

// A fresh installation pointed at the stand-in, and the root view showing `route`.
template <class T>
T *show(gallery::Stage &stage, Route *route)
{
    // Runs before the navigator and snack bars are emptied and the route is pushed, so the root
    // view loads against the gallery's backend.
    gallery::backend();
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    // The route goes on the stack before the QML root loads, so Main comes up with it on top; its
    // screen is then taken from the route and cast, giving null if the type differs.
    Navigator::instance().push(route);
    stage.load("import Zelvomesh\nMain {}");
    return qobject_cast<T *>(route->screen());
}

void startOptions(gallery::Stage &stage)
{
    QPointer<OnboardingScreen> screen = show<OnboardingScreen>(stage, OnboardingScreen::makeRoute(false));
    // The wait also ends if the screen is destroyed, which turns the QPointer null, so the second
    // `!screen` tells a lost screen from a finished one, and both a timeout and a lost screen
    // throw.
    if (!stage.waitUntil([&] { return !screen || screen->isDoneLoading(); }) || !screen)
        throw std::runtime_error("the start-up check did not end on the start options");
    stage.advance(500);
    QQuickItem *background = itemNamed(stage.window().contentItem(), QStringLiteral("startBackground"));
    // Checked only after the 500 ms advance, so the shot fails rather than capturing a start
    // screen without its picture.
    if (!background || background->property("status").toInt() != 1 /* Image.Ready */)
        throw std::runtime_error("the start screen's background picture did not load");
}

void creation(gallery::Stage &stage, bool failed)
{
    // The override is set before the screen exists, so the tap below gets an error answer from
    // setupNetwork.
    if (failed)
        gallery::backend().control(Json{{"op", "override"}, {"function", "setupNetwork"}, {"error", "no"}});
    QPointer<CreateNetworkWelcomeTrialScreen> screen =
        show<CreateNetworkWelcomeTrialScreen>(stage, CreateNetworkWelcomeTrialScreen::makeRoute(false));
    if (failed) {
        screen->tapCreateNetwork();
        if (!stage.waitUntil([&] { return !screen || screen->failed(); }) || !screen)
            throw std::runtime_error("the creation did not fail");
        // Cleared once the failure shows, so shots that follow get the normal setupNetwork answer.
        gallery::backend().control(Json{{"op", "clearOverrides"}});
    }
    stage.advance(500);
}

void created(gallery::Stage &stage, bool fromVPN)
{
    // Only the route variant differs between the two shots; the returned screen is not used, and
    // the stage just runs 500 ms.
    show<NetworkCreatedScreen>(stage, NetworkCreatedScreen::makeRoute(fromVPN));
    stage.advance(500);
}

} // namespace

// Each registration pairs a shot name with a function that builds it on a Stage; the lambdas
// choose which variant of a shared builder runs.
ZELVO_GALLERY_SHOT("start-options", startOptions);
ZELVO_GALLERY_SHOT("create-network", [](gallery::Stage &s) { creation(s, false); });
ZELVO_GALLERY_SHOT("create-network-failed", [](gallery::Stage &s) { creation(s, true); });
ZELVO_GALLERY_SHOT("network-created", [](gallery::Stage &s) { created(s, false); });
ZELVO_GALLERY_SHOT("network-created-vpn", [](gallery::Stage &s) { created(s, true); });
