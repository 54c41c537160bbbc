// The assistant's VPN tab: the first check, the experience choice, each onboarding step, the
// mascot asleep, the server buttons (with and without a server, busy) and the two status cards.
#include "gallery.h"

#include "core/security/preferences_store.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "screens/assistant/home/avatar_zelvo_vpn_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "shell/screen_routes.h"

#include <optional>

namespace {

// What a shot stores and seeds, emptied again when it ends.
class HomeStage : public QObject {
public:
    HomeStage()
    {
        AppState::resetAllFields();
        AppState::currentTab = TabsEnum::vpn;
        forget();
    }
    ~HomeStage() override
    {
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        ScreenRoutes::avatarChat = nullptr;
        AppState::resetAllFields();
        forget();
    }
    static void forget()
    {
        for (const char *key : {"avatarVpnOnboardingStateKey", "avatarExperienceChoiceKey", "protectionChoiceSkippedKey"})
            zelvo::PreferencesStore::shared().remove(QString::fromLatin1(key));
    }
};

const QByteArray kPage = R"(
import QtQuick
import Zelvomesh.Screens.AssistantHome
Item {
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(view, { screen: screenState })
    }
}
)";

// The tab with `state` and `choice` stored, shown and run on for `afterMs`.
AvatarZelvoVpnScreen *home(gallery::Stage &stage, std::optional<OnboardingState> state, std::optional<QString> choice,
                           qint64 afterMs = 3000)
{
    stage.keep(new HomeStage);
    if (state)
        Utils::saveOnboardingState(*state);
    if (choice)
        Utils::saveAvatarExperienceChoice(*choice);
    auto *screen = stage.keep(new AvatarZelvoVpnScreen);
    screen->mount();
    stage.load(kPage, {{QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantHome"),
                                                        QStringLiteral("AvatarZelvoVpnScreenView"))},
                       {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(screen)}});
    stage.advance(afterMs);
    return screen;
}

void complete(gallery::Stage &stage, qint64 afterMs = 3000)
{
    home(stage, OnboardingState::onboardingComplete, AvatarZelvoVpnScreen::directChoice, afterMs);
}

} // namespace

ZELVO_GALLERY_SHOT("assistant-home-checking", [](gallery::Stage &s) {
    // A check that has not answered yet.
    s.keep(new HomeStage);
    auto *screen = s.keep(new AvatarZelvoVpnScreen);
    s.load(kPage, {{QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantHome"),
                                                     QStringLiteral("AvatarZelvoVpnScreenView"))},
                   {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(screen)}});
    s.advance(500);
});
ZELVO_GALLERY_SHOT("assistant-home-experience-choice", [](gallery::Stage &s) { home(s, std::nullopt, std::nullopt); });
ZELVO_GALLERY_SHOT("assistant-home-onboarding-welcome", [](gallery::Stage &s) {
    home(s, OnboardingState::firstTime, AvatarZelvoVpnScreen::stepByStepChoice, 6000);
});
ZELVO_GALLERY_SHOT("assistant-home-onboarding-chat-introduced", [](gallery::Stage &s) {
    home(s, OnboardingState::firstTime, AvatarZelvoVpnScreen::stepByStepChoice, 20000);
});
ZELVO_GALLERY_SHOT("assistant-home-onboarding-chat-completed", [](gallery::Stage &s) {
    // Back from the chat: the mascot cheers before the buttons come.
    ScreenRoutes::avatarChat = [] {
        return PlaceholderPage::makeRoute(QStringLiteral("chat"), QStringLiteral("AvatarChatScreen"), true);
    };
    AvatarZelvoVpnScreen *screen = home(s, OnboardingState::firstTime, AvatarZelvoVpnScreen::stepByStepChoice, 16000);
    screen->openChat();
    s.advance(100);
    Navigator::instance().pop();
    s.advance(9000);
});
ZELVO_GALLERY_SHOT("assistant-home-server-buttons-protect-me", [](gallery::Stage &s) { complete(s); });
ZELVO_GALLERY_SHOT("assistant-home-mascot-asleep", [](gallery::Stage &s) { complete(s, 95000); });
ZELVO_GALLERY_SHOT("assistant-home-server-buttons-use-destroy", [](gallery::Stage &s) {
    // A server that this device does not use (yet): the home view offers to use or destroy it.
    s.keep(new HomeStage);
    gallery::seedNetworkWithServer(false);
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    auto *screen = s.keep(new AvatarZelvoVpnScreen);
    screen->mount();
    s.load(kPage, {{QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantHome"),
                                                     QStringLiteral("AvatarZelvoVpnScreenView"))},
                   {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(screen)}});
    s.advance(3000);
});
namespace {

// A server that came up after the welcome: the status check finds it in use, then paused.
void card(gallery::Stage &stage, bool connected)
{
    AvatarZelvoVpnScreen *screen = home(stage, OnboardingState::onboardingComplete, AvatarZelvoVpnScreen::directChoice);
    gallery::seedNetworkWithServer(true);
    screen->server()->checkForVpnDevice();
    stage.advance(3000);
    if (!connected) {
        gallery::seedNetworkWithServer(false);
        screen->server()->checkForVpnDevice();
        stage.advance(3000);
    }
    stage.advance(3000);
}

} // namespace

ZELVO_GALLERY_SHOT("assistant-home-connected", [](gallery::Stage &s) { card(s, true); });
ZELVO_GALLERY_SHOT("assistant-home-paused", [](gallery::Stage &s) { card(s, false); });
