// The assistant's chat: the welcome with its chips, an answer with the chips it brings, and the
// thinking row while an answer is on its way.
#include "gallery.h"

#include "core/faq/faq_configs.h"
#include "core/faq/server_faq_manager.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "screens/assistant/chat/avatar_chat_screen.h"
#include "shell/route.h"

namespace {

// The shipped FAQ as the overlay, so that the chat asks the backend nothing; both go again when
// the shot ends.
class ChatFaq : public QObject {
public:
    ChatFaq()
    {
        localFaqConfig = ServerFAQManager::parseLocalAsset();
        serverFaqOverlay = localFaqConfig;
        Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    }
    ~ChatFaq() override
    {
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        Utils::saveOnboardingState(OnboardingState::firstTime);
        AppState::resetAllFields();
    }
};

const QByteArray kPage = R"(
import QtQuick
import Zelvomesh.Screens.AssistantChat
Item {
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(view, { screen: screenState })
    }
}
)";

AvatarChatScreen *chat(gallery::Stage &stage)
{
    stage.keep(new ChatFaq);
    auto *screen = stage.keep(new AvatarChatScreen);
    screen->mount();
    stage.load(kPage, {{QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantChat"),
                                                        QStringLiteral("AvatarChatScreenView"))},
                       {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(screen)}});
    // The welcome and its chips.
    stage.advance(AvatarChatScreen::welcomeDelayMs + AvatarChatScreen::welcomeChipsDelayMs + 100);
    return screen;
}

void ask(AvatarChatScreen *screen, const QString &question)
{
    screen->setInputText(question);
    screen->onSendMessage();
}

} // namespace

ZELVO_GALLERY_SHOT("assistant-chat-welcome", [](gallery::Stage &s) { chat(s); });
ZELVO_GALLERY_SHOT("assistant-chat-answer", [](gallery::Stage &s) {
    AvatarChatScreen *screen = chat(s);
    ask(screen, QStringLiteral("What is an exit node?"));
    s.advance(12000);
});
ZELVO_GALLERY_SHOT("assistant-chat-thinking", [](gallery::Stage &s) {
    AvatarChatScreen *screen = chat(s);
    ask(screen, QStringLiteral("How do I add a device?"));
    s.advance(2500);
});
ZELVO_GALLERY_SHOT("assistant-chat-input-focused", [](gallery::Stage &s) {
    AvatarChatScreen *screen = chat(s);
    ask(screen, QStringLiteral("What is Zelvo?"));
    s.advance(12000);
    screen->setInputFocused(true);
    screen->setInputText(QStringLiteral("Can I use an exit node"));
    s.advance(300);
});
