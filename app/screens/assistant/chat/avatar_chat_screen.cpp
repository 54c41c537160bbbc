/*
 * Turns what the user sends or taps into typed mascot answers and refreshes the suggestion chips.
 * A send or a chip tap writes the user's line, marks the screen as processing, clears the chips
 * and runs handleUserMessage. That method waits, asks the FAQ router and, below the threshold, the
 * intent detector, then has the responder word the answer. showZelvoResponse writes the answer and
 * waits about as long as typing takes; only then are new chips set and processing cleared.
 * m_isProcessing is shared by every entry point and turns away new questions while an answer is
 * pending, and each coroutine holds a QPointer so it returns once the screen is gone or unmounted.
 */
#include "avatar_chat_screen.h"

#include "core/events/idle_manager.h"
#include "core/faq/faq_configs.h"
#include "core/faq/faq_router.h"
#include "core/faq/zelvo_nlu.h"
#include "core/faq/zelvo_responder.h"
#include "core/security/stored_preferences.h"
#include "core/utils/desktop_services.h"
#include "core/utils/translations.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "shell/screen_routes.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAvatarChat, "zelvo.assistant.chat")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.AssistantChat");
const QString kFaqVideosLink = QStringLiteral("zelvomesh://open/settings/faq");
const QString kSettingsLink = QStringLiteral("zelvomesh://open/settings");

// All user-visible text goes through translation keys, so the greetings, labels and fallbacks
// change with the language tables.
QString translated(const QString &key) { return Utils::getString(key); }

// A chip list is stored as one translated string joined by '|': "A|B|C" gives three chips. An
// empty piece becomes an empty chip, which setSuggestions drops.
QStringList splitSuggestions(const QString &key) { return translated(key).split(QLatin1Char('|')); }

} // namespace

AvatarChatScreen::AvatarChatScreen()
    : m_typewriterController(new ZelvoMarkdownTypewriterController(this)),
      m_zelvoController(new ZelvoAnimationController(this))
{
}

AvatarChatScreen::~AvatarChatScreen() = default;

Route *AvatarChatScreen::makeRoute()
{
    return new Route(viewUrl(kModule, QStringLiteral("AvatarChatScreenView")), new AvatarChatScreen);
}

void AvatarChatScreen::onMounted()
{
    // m_started makes the setup below run on the first mount only, so a second mount neither
    // preloads again nor posts a second welcome.
    if (m_started)
        return;
    m_started = true;
    m_zelvoController->preloadAsset(AvatarAnimation::rightArm);
    initializeConversationSystem();
    // The posted task may run after the screen was destroyed or unmounted; the QPointer turns null
    // on destruction, and the check skips the greeting in both cases.
    QPointer<AvatarChatScreen> self(this);
    // After the first frame.
    zelvo::scheduler().post([self] {
        if (self && self->mounted())
            self->checkOnboardingAndStart();
    });
}

void AvatarChatScreen::onDisposed()
{
    // The pending laugh-end timer is stopped first, because its callback captures this and would
    // reach the typewriter.
    m_laughEndTimer.stop();
    m_zelvoController->dispose();
    m_typewriterController->dispose();
}

QCoro::Task<> AvatarChatScreen::initializeConversationSystem()
{
    QPointer<AvatarChatScreen> self(this);
    // The pointers to the shared instances are set before the await. Until then handleUserMessage
    // falls back to the same shared instances itself.
    m_nlu = &ZelvoNLU::shared();
    m_faqRouter = &FAQRouter::shared();
    m_responder = &ZelvoResponder::shared();
    // The server rules load asynchronously; the overlay setup below runs only once they are in.
    co_await m_nlu->preloadServerRules();
    // The overlay is process-wide: it is built even when the chat went meanwhile.
    setupServerFromLocalConfig();
}

void AvatarChatScreen::checkOnboardingAndStart()
{
    // Only the chatIntroduced onboarding state gets the onboarding greeting; every other state
    // gets the plain welcome.
    if (Utils::getCurrentOnboardingState() == OnboardingState::chatIntroduced)
        startOnboardingWelcomeMessage();
    else
        startWelcomeMessage();
}

QCoro::Task<> AvatarChatScreen::startWelcomeMessage()
{
    QPointer<AvatarChatScreen> self(this);
    // Timeline: 1000 ms after the posted start the greeting is appended, and 6000 ms later the
    // hardcoded chips appear, about 7 s in all.
    co_await zelvo::sleep(welcomeDelayMs);
    if (!self || !mounted())
        co_return;
    append(translated(QStringLiteral("zelvo_how_can_help_welcome")), 24);
    co_await zelvo::sleep(welcomeChipsDelayMs);
    if (!self || !mounted())
        co_return;
    // An answer on its way sets its own chips when it ends.
    if (!m_isProcessing)
        setSuggestions(splitSuggestions(QStringLiteral("default_suggestions_hardcoded")));
}

QCoro::Task<> AvatarChatScreen::startOnboardingWelcomeMessage()
{
    QPointer<AvatarChatScreen> self(this);
    co_await zelvo::sleep(welcomeDelayMs);
    if (!self || !mounted())
        co_return;
    // type replaces the shown text instead of adding to it, so the onboarding greeting starts on a
    // clean view.
    type(translated(QStringLiteral("chat_access_success")));
    co_await zelvo::sleep(onboardingTryDelayMs);
    if (!self || !mounted())
        co_return;
    append(translated(QStringLiteral("chat_try_suggestions")), 24);
    // An answer already under way sets its own chips when it ends, so the onboarding chips are
    // skipped then.
    if (!m_isProcessing)
        setSuggestions(getDefaultSuggestions());
}

QStringList AvatarChatScreen::getDefaultSuggestions() { return splitSuggestions(QStringLiteral("default_suggestions")); }

QString AvatarChatScreen::getUserLocale()
{
    const QString code = Utils::systemLanguageCode();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

void AvatarChatScreen::onSendMessage()
{
    // The trimmed text is what is shown and answered; whitespace-only input is ignored.
    const QString text = m_inputText.trimmed();
    // The processing check drops a second send while an answer is still pending.
    if (text.isEmpty() || m_isProcessing || !mounted())
        return;
    reportActivity();
    // A desktop has no haptic selection click.
    appendUserLine(text);
    // Processing is set before the answer task starts; handleUserMessage clears it at its end.
    setProcessing(true);
    setSuggestions({});
    setInputText(QString());
    setInputFocusedFlag(false);
    emit inputUnfocusRequested();
    // Not awaited: the task runs on by itself, and the controls stay locked through m_isProcessing
    // until it finishes.
    handleUserMessage(text);
}

void AvatarChatScreen::onSuggestionTap(const QString &text)
{
    // No chips are shown while an answer is on its way; a tap that still arrives starts nothing.
    if (m_isProcessing || !mounted() || text.trimmed().isEmpty())
        return;
    reportActivity();
    appendUserLine(text);
    setProcessing(true);
    setSuggestions({});
    setInputText(text);
    // Only the first chip tap while the stored state is chatIntroduced completes the chat step;
    // m_chatStepTaken stops later taps from doing it again before the new state is saved.
    const bool completesChatStep =
        !m_chatStepTaken && Utils::getCurrentOnboardingState() == OnboardingState::chatIntroduced;
    if (completesChatStep)
        m_chatStepTaken = true;
    answerChip(text, completesChatStep);
}

QCoro::Task<> AvatarChatScreen::answerChip(QString text, bool completesChatStep)
{
    QPointer<AvatarChatScreen> self(this);
    co_await handleUserMessage(text);
    // A tap that does not complete the step ends here; the self check also covers a screen
    // destroyed while answering.
    if (!completesChatStep || !self)
        co_return;
    // Once the answer and its chips are shown, the completion message follows 3000 ms later, the
    // mascot points, and chatCompleted is stored.
    co_await zelvo::sleep(completionDelayMs);
    if (!self || !mounted())
        co_return;
    append(translated(QStringLiteral("chat_completion_message")), 24);
    m_zelvoController->play(AvatarAnimation::pointUpLeft);
    Utils::saveOnboardingState(OnboardingState::chatCompleted);
}

QCoro::Task<> AvatarChatScreen::handleUserMessage(QString text)
{
    if (text.trimmed().isEmpty())
        co_return;
    QPointer<AvatarChatScreen> self(this);
    // The locale is read once and used for the routing, the wording and the chips of this answer.
    const QString code = getUserLocale();
    // answerDelayMs, 600 ms, stands between the user's line and the answer.
    co_await zelvo::sleep(answerDelayMs);
    if (!self || !mounted())
        co_return;
    bool failed = false;
    try {
        const FAQResult faq = (m_faqRouter ? *m_faqRouter : FAQRouter::shared()).detect(text, code);
        // The threshold is inclusive: a score of 0.6 takes the FAQ branch, while 0.59 goes on to
        // intent detection.
        if (faq.score >= faqThreshold) {
            qCDebug(lcAvatarChat) << "FAQ route" << faq.key.value_or(QStringLiteral("(none)")) << faq.score;
            const bool hasKey = faq.key.has_value();
            // A confident match without a key still answers, with the fallback text and then the
            // default chips.
            const QString answer = hasKey ? (m_responder ? *m_responder : ZelvoResponder::shared()).faq(*faq.key, code)
                                          : translated(QStringLiteral("chat_fallback_response"));
            co_await showZelvoResponse(answer);
            if (!self || !mounted())
                co_return;
            setSuggestions(hasKey ? getChipsForFaqKey(*faq.key, code) : getDefaultSuggestions());
            setInputFocusedFlag(false);
        } else {
            ZelvoNLU &nlu = m_nlu ? *m_nlu : ZelvoNLU::shared();
            // The intent branch may ask the server, so it awaits and checks the screen again
            // afterwards.
            const IntentResult result = co_await nlu.detectWithServer(text, code);
            if (!self || !mounted())
                co_return;
            qCDebug(lcAvatarChat) << "intent route" << intentName(result.intent) << result.confidence;
            const QString answer = (m_responder ? *m_responder : ZelvoResponder::shared()).respond(result, code);
            co_await showZelvoResponse(answer);
            if (!self || !mounted())
                co_return;
            const QStringList replies = nlu.suggestReplies(result, code);
            // An answer that brings no suggested replies leaves the default chips instead of none.
            setSuggestions(replies.isEmpty() ? getDefaultSuggestions() : replies);
            setInputFocusedFlag(false);
            // A server action for the intent runs only after the chips are set, and
            // executeServerAction only logs it.
            if (const std::optional<Json> action = nlu.getServerAction(result.intent))
                executeServerAction(*action);
        }
    } catch (const std::exception &e) {
        qCWarning(lcAvatarChat) << "answering failed:" << e.what();
        // The fallback is shown after the try block because co_await may not appear inside a catch
        // handler; the flag carries the failure out.
        failed = true;
    }
    if (failed) {
        co_await showZelvoResponse(translated(QStringLiteral("chat_fallback_response")));
        if (!self || !mounted())
            co_return;
        setSuggestions(getDefaultSuggestions());
    }
    // Reached after either branch or the fallback; this is where the input unlocks.
    setProcessing(false);
    setInputFocusedFlag(false);
}

QCoro::Task<> AvatarChatScreen::showZelvoResponse(QString answer)
{
    // Written with the mascot prefix and a spacing of 8. The wait is 800 ms plus 15 ms per
    // character of the answer alone: a 100-character answer waits 800 + 1500 = 2300 ms.
    append(mascotEmoji + QStringLiteral(" **Zelvo:** ") + answer, 8);
    // The new chips and the end of the thinking row wait until the answer has been typed.
    co_await zelvo::sleep(answerBaseMs + answerPerCharacterMs * answer.size());
}

QStringList AvatarChatScreen::getChipsForFaqKey(const QString &key, const QString &languageCode) const
{
    // The overlay is searched before the local configuration, and the first one holding the key
    // decides. It yields the chips for the language or English, else the defaults, so an overlay
    // item with empty chips returns the defaults even when the local item has chips.
    for (const FaqConversationsConfigPtr &config : {serverFaqOverlay, localFaqConfig}) {
        if (!config)
            continue;
        const FaqItemPtr item = config->item(key);
        if (!item)
            continue;
        const QStringList *chips = FaqItem::forLanguageOrEnglish(item->response.chips, languageCode);
        if (chips && !chips->isEmpty())
            return *chips;
        return getDefaultSuggestions();
    }
    return getDefaultSuggestions();
}

void AvatarChatScreen::executeServerAction(const Json &action)
{
    // Anything that is not a JSON object is only logged.
    if (!action.is_object()) {
        qCDebug(lcAvatarChat) << "server action without fields";
        return;
    }
    // A missing type reads as an empty string, and a missing or non-string target as empty, so the
    // last branch then logs both blank.
    const std::string type = action.value("type", std::string());
    const std::string target = action.contains("target") && action["target"].is_string()
                                   ? action["target"].get<std::string>()
                                   : std::string();
    // Navigate and function actions are only logged; nothing is opened or called.
    if (type == "navigate")
        qCDebug(lcAvatarChat) << "server action: navigate to" << target.c_str();
    else if (type == "function")
        qCDebug(lcAvatarChat) << "server action: function" << target.c_str();
    else
        qCDebug(lcAvatarChat) << "server action of type" << type.c_str() << "target" << target.c_str();
}

void AvatarChatScreen::onLinkTap(const QString &link)
{
    if (!mounted())
        return;
    // The two in-app links open pages through the navigator, with a placeholder route pushed when
    // the page factory returns null. Any other link goes to the system URL handler.
    if (link == kFaqVideosLink) {
        Route *page = ScreenRoutes::makeFaqVideos();
        Navigator::instance().push(page ? page
                                        : PlaceholderPage::makeRoute(QStringLiteral("help_videos"),
                                                                     QStringLiteral("FaqVideosScreen"), true));
    } else if (link == kSettingsLink) {
        Route *page = ScreenRoutes::makeSettingsPage();
        Navigator::instance().push(
            page ? page : PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen"), true));
    } else {
        Utils::openURL(link);
    }
}

QVariantList AvatarChatScreen::suggestionColumns() const
{
    QVariantList columns;
    // Chips are paired in order: five chips give the columns [1,2], [3,4] and [5], as mid clips
    // the last pair.
    for (qsizetype i = 0; i < m_suggestions.size(); i += 2)
        columns << QVariant(m_suggestions.mid(i, 2));
    return columns;
}

void AvatarChatScreen::setInputText(const QString &text)
{
    // Emits only on a real change, so the view's binding does not fire again for the same text.
    if (m_inputText == text)
        return;
    m_inputText = text;
    emit inputTextChanged();
}

void AvatarChatScreen::setInputFocused(bool focused) { setInputFocusedFlag(focused); }

void AvatarChatScreen::onBack()
{
    reportActivity();
    if (mounted())
        closeRoute();
}

void AvatarChatScreen::onMascotLaugh()
{
    reportActivity();
    // A pending end timer from an earlier release is stopped, so it cannot clear the new laugh
    // text early.
    m_laughEndTimer.stop();
    if (mounted())
        m_typewriterController->setOverrideMessage(translated(QStringLiteral("laugh_animation_chat")));
}

void AvatarChatScreen::onMascotReleased()
{
    // The laugh text is cleared 3000 ms after release; onDisposed stops this timer, whose callback
    // captures this.
    m_laughEndTimer.startSingleShot(laughEndDelayMs, [this] {
        if (mounted())
            m_typewriterController->setOverrideMessage(std::nullopt);
    });
}

void AvatarChatScreen::reportActivity() { UserIdleManager::shared().reportActivity(); }

void AvatarChatScreen::appendUserLine(const QString &text)
{
    // The translated label is bold, while the user's own text is escaped so any Markdown in it
    // shows literally.
    append(QStringLiteral("**") + translated(QStringLiteral("chat_user_label")) + QStringLiteral("** ") + asTyped(text), 16);
}

QString AvatarChatScreen::asTyped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() * 2);
    // Example: a*b, CR, LF, c becomes a\*b, backslash, LF, c. The carriage return is dropped, and
    // the star and the line feed are escaped.
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            continue;
        // Any ASCII punctuation may be escaped: none then starts emphasis, a link, a tag or a list,
        // and a backslash before a line break keeps the break.
        const bool asciiMark = c.unicode() < 128 && (c.isPunct() || c.isSymbol());
        if (asciiMark || c == QLatin1Char('\n'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

void AvatarChatScreen::type(const QString &text)
{
    ZelvoMarkdownTypewriterController::Options options;
    // replace makes this text take the place of what is shown, where append adds after it with a
    // spacing gap.
    options.replace = true;
    options.addToHistory = true;
    m_typewriterController->enqueue(text, options);
}

void AvatarChatScreen::append(const QString &text, double gap)
{
    ZelvoMarkdownTypewriterController::Options options;
    options.spacingBefore = gap;
    options.addToHistory = true;
    m_typewriterController->enqueue(text, options);
}

void AvatarChatScreen::setProcessing(bool processing)
{
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    emit isProcessingChanged();
}

void AvatarChatScreen::setSuggestions(const QStringList &suggestions)
{
    // A blank chip, from the backend's data, would ask nothing.
    QStringList shown;
    // The comparison uses the filtered list, so a list that differs only in blank chips emits
    // nothing.
    for (const QString &chip : suggestions)
        if (!chip.trimmed().isEmpty())
            shown << chip;
    if (m_suggestions == shown)
        return;
    m_suggestions = shown;
    emit suggestionsChanged();
}

void AvatarChatScreen::setInputFocusedFlag(bool focused)
{
    if (m_isInputFocused == focused)
        return;
    m_isInputFocused = focused;
    emit isInputFocusedChanged();
}
