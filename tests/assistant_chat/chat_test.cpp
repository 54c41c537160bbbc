// The chat on the virtual clock with the shipped FAQ and the stand-in's overlay: the welcomes,
// answers from the FAQ and through the intent, the fallback, the onboarding's chat step, links,
// and steps that come after the chat was closed or while an answer is on its way.
#include "chat_fixture.h"

#include "core/faq/faq_router.h"
#include "core/faq/nlu_utils.h"
#include "core/faq/zelvo_responder.h"

#include <QSignalSpy>

namespace {

// The chat's own log lines; "FAQ route" and "intent route" say that an answer was worked out.
QStringList chatLog;
// Holds the handler that keepChatLog replaced, so it can chain to it and be restored.
QtMessageHandler previousHandler = nullptr;
// Collects only messages of the chat's category and passes every message on, so normal output
// still appears.
void keepChatLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("zelvo.assistant.chat"))
        chatLog << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

class ChatTest : public ChatFixture {
protected:
    // Opens the chat and lets the welcome end (its chips come at 7 s).
    void openAfterWelcome()
    {
        // The chips are recorded from the moment the chat opens, so tests can ask when they were
        // first set.
        open();
        recordChips();
        runUntil(AvatarChatScreen::welcomeDelayMs + AvatarChatScreen::welcomeChipsDelayMs);
        ASSERT_FALSE(screen->suggestions().isEmpty());
    }
    // Runs until the answer on its way has ended; false after a minute of virtual time.
    bool answered()
    {
        // At most 600 rounds of 100 ms, one virtual minute; a screen that was deleted also gives
        // false.
        for (int i = 0; i < 600 && screen && screen->isProcessing(); ++i)
            runFor(100);
        return screen && !screen->isProcessing();
    }
    static qint64 typingMs(const QString &answer)
    {
        // An answer of n UTF-16 units is typed in answerBaseMs + n × answerPerCharacterMs, the
        // point at which the tests expect processing to end.
        return AvatarChatScreen::answerBaseMs + AvatarChatScreen::answerPerCharacterMs * answer.size();
    }
    static FaqItemPtr assetItem(const char *key)
    {
        // Parses the asset anew on every call, so the item compared with is independent of what
        // the chat built or changed; null when the asset or key is missing.
        const FaqConversationsConfigPtr faq = ServerFAQManager::parseLocalAsset();
        return faq ? faq->item(QString::fromLatin1(key)) : nullptr;
    }
    // Every answer ends with the closure after a blank line.
    static QString closing(const QString &text) { return text + QStringLiteral("\n\n") + tr("zelvo_always_here_closure"); }
    QString userLine(const QString &text) const
    {
        // How the chat echoes the user's message, behind the translated label in bold.
        return QStringLiteral("**") + tr("chat_user_label") + QStringLiteral("** ") + AvatarChatScreen::asTyped(text);
    }
};

TEST_F(ChatTest, AQuestionInEachLanguageIsAnsweredFromTheFaqWithItsChips)
{
    struct Case {
        const char *locale;
        const char *language;
        const char *question;
        const char *item;
    };
    const std::vector<Case> cases = {
        {"en_US", "en", "How do I add a device?", "addDevice"},
        {"pt_BR", "pt", "Como importo um perfil?", "importProfile"},
        {"es_ES", "es", "¿Qué es un nodo de salida?", "exitNode"},
        {"hi_IN", "hi", "Trenvik कुंजी क्या है?", "trenvikKey"},
        {"vi_VN", "vi", "Zelvo là gì?", "whatIsZelvo"},
        {"tr_TR", "tr", "Bir ağa nasıl katılırım?", "howConnect"},
        {"ru_RU", "ru", "Что такое частный VPN-сервер?", "privateServer"},
    };
    // The overlay is fetched before the chat opens, so the chat uses the backend's overlay as it
    // is.
    useStandInOverlay();
    openAfterWelcome();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // The language is read anew for each message.
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        const QString question = QString::fromUtf8(c.question);
        const FaqItemPtr item = assetItem(c.item);
        ASSERT_TRUE(item);
        const QString language = QString::fromLatin1(c.language);
        const QString answer = closing(item->response.text.value(language));

        // send spins without moving the clock, so the delays below are measured from this time.
        const qint64 sent = clock.elapsedMs();
        // Cleared for each case so that lines[0] is this question's echo.
        lines.clear();
        send(question);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].text, userLine(question));
        EXPECT_EQ(lines[0].spacingBefore, 16);
        EXPECT_TRUE(screen->isProcessing());
        EXPECT_TRUE(screen->suggestions().isEmpty());
        EXPECT_EQ(screen->inputText(), QString()) << "a typed message leaves the input at once";

        // One millisecond early no answer is typed, and at exactly answerDelayMs it is, which pins
        // the delay to the millisecond.
        runFor(AvatarChatScreen::answerDelayMs - 1);
        EXPECT_TRUE(answers().empty());
        runFor(1);
        ASSERT_EQ(answers().size(), 1u);
        EXPECT_EQ(answers()[0].text, zelvoLine(answer));
        EXPECT_EQ(answers()[0].spacingBefore, 8);
        EXPECT_FALSE(answers()[0].replace);

        // Thinking and no chips until the answer has had time to be typed.
        const qint64 end = sent + AvatarChatScreen::answerDelayMs + typingMs(answer);
        // A millisecond before the typing time ends, the chat is still thinking with no chips; at
        // that time the chips are the item's chips in the message's language.
        runUntil(end - 1);
        EXPECT_TRUE(screen->isProcessing());
        EXPECT_TRUE(screen->suggestions().isEmpty());
        runUntil(end);
        EXPECT_FALSE(screen->isProcessing());
        EXPECT_EQ(screen->suggestions(), item->response.chips.value(language));
    }
}

TEST_F(ChatTest, AQuestionAnsweredThroughTheIntentGetsTheIntentsChips)
{
    useStandInOverlay();
    openAfterWelcome();
    // A Turkish keyword with an English locale: no English keyword or phrase comes near it, but
    // intent detection matches keywords in every language.
    const QString question = QString::fromUtf8("eşleştirme kodu");
    // The FAQ router's score stays under the threshold, so the answer can only come from intent
    // detection.
    const FAQResult faq = FAQRouter::shared().detect(question, QStringLiteral("en"));
    ASSERT_LT(faq.score, AvatarChatScreen::faqThreshold);
    const FaqItemPtr item = assetItem("addDevice");
    ASSERT_TRUE(item);
    send(question);
    ASSERT_TRUE(answered());
    ASSERT_EQ(answers().size(), 1u);
    // The answer is in English, the locale's language, though the matched keyword is Turkish.
    EXPECT_EQ(answers()[0].text, zelvoLine(closing(item->response.text.value(QStringLiteral("en")))));
    EXPECT_EQ(screen->suggestions(), item->response.chips.value(QStringLiteral("en")));
}

TEST_F(ChatTest, AnAnswerWithoutAnItemFallsBackToTheDefaultChips)
{
    useStandInOverlay();
    openAfterWelcome();
    // An old phrase rule answers with confidence, but no configuration has an item for its key.
    const QString question = QStringLiteral("why zelvo");
    const FAQResult faq = FAQRouter::shared().detect(question, QStringLiteral("en"));
    // The router is confident, but its key has no item in the overlay or the local configuration,
    // so the answer is the unknown-question text.
    ASSERT_GE(faq.score, AvatarChatScreen::faqThreshold);
    ASSERT_TRUE(faq.key && !serverFaqOverlay->item(*faq.key) && !localFaqConfig->item(*faq.key));
    send(question);
    ASSERT_TRUE(answered());
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0].text, zelvoLine(closing(ZelvoResponder::_fallbackUnknown(QStringLiteral("en")))));
    // The default chips come from getDefaultSuggestions, which differ from the welcome's hardcoded
    // list.
    EXPECT_EQ(screen->suggestions(), AvatarChatScreen::getDefaultSuggestions());
    EXPECT_NE(screen->suggestions(), tr("default_suggestions_hardcoded").split(QLatin1Char('|')));
}

TEST_F(ChatTest, OffTopicQuestionsGetTheFallbackAndFaqQuestionsTheirOwnItem)
{
    struct Case {
        QString language;
        QString question;
        QString item; // empty: the fallback
    };
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    std::vector<Case> cases = {
        // Nothing in the FAQ covers these, typos and greetings included.
        {"en", "hello", {}},
        {"en", "what's the weather today", {}},
        {"en", "how much does it cost?", {}},
        {"en", "delete my account", {}},
        {"en", "waht is zelvo", {}},
        {"pt", text("olá"), {}},
        {"pt", "quanto custa?", {}},
        {"es", "hola", {}},
        {"es", text("¿qué tiempo hace hoy?"), {}},
        {"hi", text("नमस्ते"), {}},
        {"hi", text("आज मौसम कैसा है?"), {}},
        {"vi", text("xin chào"), {}},
        {"vi", text("hôm nay thời tiết thế nào?"), {}},
        {"tr", "merhaba", {}},
        {"tr", text("bugün hava nasıl?"), {}},
        {"ru", text("привет"), {}},
        {"ru", text("какая сегодня погода?"), {}},
        // Rephrasings of FAQ questions, the Turkish word order among them.
        {"en", "is my data safe", "isItSafe"},
        {"en", "tell me about zelvo", "whatIsZelvo"},
        {"pt", "como adicionar um dispositivo novo", "addDevice"},
        {"es", "quiero usar un nodo de salida", "exitNode"},
        {"hi", text("मुझे प्राइवेट सर्वर चाहिए"), "privateServer"},
        {"vi", text("dữ liệu của tôi có an toàn không"), "isItSafe"},
        {"tr", text("cihaz nasıl eklerim?"), "addDevice"},
        {"ru", text("расскажи о zelvo пожалуйста"), "whatIsZelvo"},
    };
    // The shipped asset supplies both the expected answers and more questions.
    const FaqConversationsConfigPtr faq = ServerFAQManager::parseLocalAsset();
    ASSERT_TRUE(faq);
    FaqItemPtr unknown;
    for (const auto &[key, item] : faq->items) {
        // The item whose intent is "unknown", in any case, gives the fallback's chips and adds no
        // question.
        if (item->response.intent.compare(QStringLiteral("unknown"), Qt::CaseInsensitive) == 0) {
            unknown = item;
            continue;
        }
        // Every question the FAQ asks of itself, in every language.
        for (const QString &language : LanguagePacks::supportedLangCodes())
            cases.push_back({language, item->keywords.value(language).value(0), key});
    }
    ASSERT_TRUE(unknown) << "the chips of an unknown question";
    const QMap<QString, QString> locales = {{"en", "en_US"}, {"pt", "pt_BR"}, {"es", "es_ES"}, {"hi", "hi_IN"},
                                            {"vi", "vi_VN"}, {"tr", "tr_TR"}, {"ru", "ru_RU"}};
    openAfterWelcome();
    for (const Case &c : cases) {
        SCOPED_TRACE((c.language + QStringLiteral(": ") + c.question).toStdString());
        // The locale sets the language of the answer for each message.
        Utils::overrideSystemLocaleName(locales.value(c.language));
        lines.clear();
        send(c.question);
        ASSERT_TRUE(answered());
        ASSERT_EQ(answers().size(), 1u);
        // Fallback cases also check the unknown item's chips in that language; FAQ cases check
        // only the text.
        if (c.item.isEmpty()) {
            EXPECT_EQ(answers()[0].text, zelvoLine(closing(ZelvoResponder::_fallbackUnknown(c.language))));
            EXPECT_EQ(screen->suggestions(), unknown->response.chips.value(c.language));
        } else {
            EXPECT_EQ(answers()[0].text, zelvoLine(closing(faq->item(c.item)->response.text.value(c.language))));
        }
    }
}

TEST_F(ChatTest, BlankChipsFromTheBackendAreNotShown)
{
    useStandInOverlay();
    const FaqItemPtr item = serverFaqOverlay->item(QStringLiteral("exitNode"));
    ASSERT_TRUE(item);
    // The overlay's item is changed in place, since the fixture's pointer is the one the chat
    // reads: of an empty, a blank and a real chip, only the real one is shown.
    item->response.chips.insert(QStringLiteral("en"), {QString(), QStringLiteral("  "), QStringLiteral("What is Zelvo?")});
    openAfterWelcome();
    send(QStringLiteral("What is an exit node?"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(screen->suggestions(), QStringList{QStringLiteral("What is Zelvo?")});
    // A blank tap that still arrives asks nothing and leaves the chat ready.
    const std::size_t before = lines.size();
    // A blank tap adds no line and starts no processing.
    screen->onSuggestionTap(QStringLiteral(" "));
    spin();
    EXPECT_EQ(lines.size(), before);
    EXPECT_FALSE(screen->isProcessing());
}

TEST_F(ChatTest, WelcomesTypeAfterOneSecondAndShowTheirChipsAfterwards)
{
    struct Case {
        OnboardingState state;
        const char *first;
        bool replace;
        const char *second;
        qint64 chipsAtMs;
        const char *chips;
    };
    // firstTime and onboardingComplete both type the usual welcome with chips at 7 s;
    // chatIntroduced replaces the last line, types a second line and shows its chips at 6 s.
    const std::vector<Case> cases = {
        {OnboardingState::firstTime, "zelvo_how_can_help_welcome", false, nullptr, 7000, "default_suggestions_hardcoded"},
        {OnboardingState::onboardingComplete, "zelvo_how_can_help_welcome", false, nullptr, 7000,
         "default_suggestions_hardcoded"},
        {OnboardingState::chatIntroduced, "chat_access_success", true, "chat_try_suggestions", 6000, "default_suggestions"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state));
        // Each case opens a new chat; start is taken from the clock, which keeps running across
        // cases.
        Navigator::instance().clear();
        lines.clear();
        chipChanges.clear();
        Utils::saveOnboardingState(c.state);
        const qint64 start = clock.elapsedMs();
        open();
        recordChips();
        runUntil(start + AvatarChatScreen::welcomeDelayMs - 1);
        EXPECT_TRUE(lines.empty());
        // The welcome is typed at exactly welcomeDelayMs and not a millisecond before.
        runUntil(start + AvatarChatScreen::welcomeDelayMs);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, tr(c.first));
        EXPECT_EQ(lines[0].replace, c.replace);
        if (!c.replace) {
            // Spacing is checked only for a line that does not replace the last one.
            EXPECT_EQ(lines[0].spacingBefore, 24);
        }
        runUntil(start + c.chipsAtMs - 1);
        EXPECT_TRUE(screen->suggestions().isEmpty());
        // No chips a millisecond early, then the translated list split at each bar.
        runUntil(start + c.chipsAtMs);
        EXPECT_EQ(screen->suggestions(), tr(c.chips).split(QLatin1Char('|')));
        if (c.second) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1].text, tr(c.second));
            EXPECT_EQ(lines[1].spacingBefore, 24);
        }
        // Two chips a column, in list order.
        const QVariantList columns = screen->suggestionColumns();
        // Four chips give two columns.
        ASSERT_EQ(columns.size(), 2);
        EXPECT_EQ(columns[0].toStringList(), screen->suggestions().mid(0, 2));
        EXPECT_EQ(columns[1].toStringList(), screen->suggestions().mid(2, 2));
    }
}

TEST_F(ChatTest, OnlyTheFirstChipOfTheOnboardingCompletesTheChatStep)
{
    useStandInOverlay();
    Utils::saveOnboardingState(OnboardingState::chatIntroduced);
    open();
    recordChips();
    // The onboarding's chips come at welcomeDelayMs + onboardingTryDelayMs, 6 s in the welcome
    // test.
    runUntil(AvatarChatScreen::welcomeDelayMs + AvatarChatScreen::onboardingTryDelayMs);
    const QStringList chips = screen->suggestions();
    ASSERT_EQ(chips, AvatarChatScreen::getDefaultSuggestions());

    screen->onSuggestionTap(chips[0]);
    spin();
    EXPECT_EQ(lines.back().text, userLine(chips[0]));
    // The tapped chip's text is put in the input and echoed as the user's line.
    EXPECT_EQ(screen->inputText(), chips[0]);
    ASSERT_TRUE(answered());
    // The completion is timed from the end of this first answer.
    const qint64 answeredAt = answerEndedAt;
    EXPECT_EQ(screen->inputText(), chips[0]) << "a chip's text stays in the input";

    // A second chip before the step is completed answers, and completes nothing more.
    runFor(500);
    ASSERT_FALSE(screen->suggestions().isEmpty());
    const QString second = screen->suggestions()[0];
    // A second chip is tapped half a second after the first answer ended.
    screen->onSuggestionTap(second);
    spin();
    // The completion message is typed at exactly answeredAt + completionDelayMs, not before, and
    // the onboarding state changes only then.
    runUntil(answeredAt + AvatarChatScreen::completionDelayMs - 1);
    EXPECT_EQ(typedAt(tr("chat_completion_message")), -1);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatIntroduced);
    runUntil(answeredAt + AvatarChatScreen::completionDelayMs);
    EXPECT_EQ(typedAt(tr("chat_completion_message")), answeredAt + AvatarChatScreen::completionDelayMs);
    ASSERT_FALSE(plays.empty());
    // The completion plays the pointUpLeft animation.
    EXPECT_EQ(plays.back(), AvatarAnimation::pointUpLeft);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatCompleted);

    ASSERT_TRUE(answered());
    // After ten more seconds there is still one completion message and two answers, one for each
    // chip.
    runFor(10000);
    int completions = 0;
    for (const auto &line : lines)
        if (line.text == tr("chat_completion_message")) {
            ++completions;
            EXPECT_EQ(line.spacingBefore, 24);
        }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(answers().size(), 2u);
}

TEST_F(ChatTest, ATypedMessageNeverCompletesTheChatStep)
{
    useStandInOverlay();
    Utils::saveOnboardingState(OnboardingState::chatIntroduced);
    open();
    // After six seconds the onboarding's chips are showing, yet a typed message leaves the state
    // at chatIntroduced.
    runFor(6000);
    send(QStringLiteral("What is Zelvo?"));
    ASSERT_TRUE(answered());
    runFor(10000);
    EXPECT_EQ(typedAt(tr("chat_completion_message")), -1);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatIntroduced);
}

TEST_F(ChatTest, BlankInputSendsNothingAndKeepsTheInput)
{
    openAfterWelcome();
    const std::size_t before = lines.size();
    // A null, a spaced and a whitespace-only input each leave the input as it was, unlike a real
    // message, which empties it.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t ")}) {
        screen->setInputText(blank);
        screen->onSendMessage();
        spin();
        EXPECT_EQ(lines.size(), before);
        EXPECT_FALSE(screen->isProcessing());
        EXPECT_EQ(screen->inputText(), blank);
    }
}

TEST_F(ChatTest, FocusHidesTheMascotAndChipsUntilTheAnswer)
{
    useStandInOverlay();
    openAfterWelcome();
    screen->setInputFocused(true);
    EXPECT_TRUE(screen->isInputFocused());
    // Sending requests the input's unfocus exactly once.
    QSignalSpy unfocus(screen.data(), &AvatarChatScreen::inputUnfocusRequested);
    send(QStringLiteral("  What is Zelvo?  "));
    EXPECT_EQ(unfocus.count(), 1);
    EXPECT_FALSE(screen->isInputFocused());
    // The echo shows the message without its surrounding spaces.
    EXPECT_EQ(lines.back().text, userLine(QStringLiteral("What is Zelvo?")));
    // Focus given during the answer is taken away when the answer ends.
    screen->setInputFocused(true);
    ASSERT_TRUE(answered());
    EXPECT_FALSE(screen->isInputFocused()) << "the answer's end shows the chips again";
}

// What the chat does while an answer is on its way or after it was closed.

TEST_F(ChatTest, NoChipsAreSetWhileAnAnswerIsOnItsWaySoNoSecondAnswerStarts)
{
    useStandInOverlay();
    open();
    recordChips();
    // Sent half a second before the welcome's chips are due.
    runUntil(6500);
    send(QStringLiteral("What is an exit node?"));
    runUntil(7000);
    EXPECT_TRUE(screen->suggestions().isEmpty());
    EXPECT_TRUE(screen->isProcessing());
    // The welcome's chips were never set at all, not only cleared.
    EXPECT_EQ(chipsSetAt(0), -1);
    // A tap that still arrives starts nothing.
    const std::size_t before = lines.size();
    // Neither a chip tap nor a typed message while processing adds a line.
    screen->onSuggestionTap(QStringLiteral("What is Zelvo?"));
    screen->setInputText(QStringLiteral("How do I add a device?"));
    screen->onSendMessage();
    spin();
    EXPECT_EQ(lines.size(), before);
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers().size(), 1u);
    // The chips at the end are the exit-node item's English chips.
    EXPECT_EQ(screen->suggestions(), assetItem("exitNode")->response.chips.value(QStringLiteral("en")));
}

TEST_F(ChatTest, TimedStepsAfterTheChatWasClosedTouchNothing)
{
    useStandInOverlay();
    struct Case {
        const char *name;
        OnboardingState state;
        // What happens 1 s after the start, and when the chat goes: this long after the start,
        // or after the answer's end when negative.
        std::function<void(AvatarChatScreen &)> before;
        qint64 closeAtMs;
    };
    // Close times are set against the delays the other tests measure: the welcome at 1 s and its
    // chips at 7 s, or 6 s in the onboarding; a negative value waits until the answer ends.
    const std::vector<Case> cases = {
        {"during the first second of the welcome", OnboardingState::firstTime, nullptr, 500},
        {"before the welcome's chips", OnboardingState::firstTime, nullptr, 6900},
        {"before the onboarding's chips", OnboardingState::chatIntroduced, nullptr, 5900},
        {"within the wait before an answer", OnboardingState::firstTime,
         [](AvatarChatScreen &chat) {
             chat.setInputText(QStringLiteral("What is Zelvo?"));
             chat.onSendMessage();
         },
         1300},
        {"while an answer is typed", OnboardingState::firstTime,
         [](AvatarChatScreen &chat) {
             chat.setInputText(QStringLiteral("What is Zelvo?"));
             chat.onSendMessage();
         },
         2000},
        {"before the onboarding's completion", OnboardingState::chatIntroduced,
         [](AvatarChatScreen &chat) { chat.onSuggestionTap(AvatarChatScreen::getDefaultSuggestions()[0]); }, -1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Utils::saveOnboardingState(c.state);
        lines.clear();
        plays.clear();
        // Held here rather than by a route, so that it outlives its disposal.
        AvatarChatScreen chat;
        watch(&chat);
        const qint64 start = clock.elapsedMs();
        // Mounted directly, without the navigator.
        chat.mount();
        spin();
        if (c.before) {
            // before runs one second after the start, when the welcome has been typed.
            runFor(1000);
            c.before(chat);
        }
        if (c.closeAtMs >= 0) {
            runUntil(start + c.closeAtMs);
        } else {
            // Waits for the answer for at most a minute after the start.
            while (chat.isProcessing() && clock.elapsedMs() < start + 60000)
                runFor(100);
            ASSERT_FALSE(chat.isProcessing());
            runFor(-c.closeAtMs);
        }
        // The chat's state just before disposal is what it must still show a minute later.
        const std::size_t typed = lines.size();
        const QStringList chips = chat.suggestions();
        const bool processing = chat.isProcessing();
        chatLog.clear();
        // The handler covers only the disposal and the minute after it, and is restored before the
        // checks.
        previousHandler = qInstallMessageHandler(keepChatLog);
        chat.dispose();
        runFor(60000);
        qInstallMessageHandler(previousHandler);
        // " route " matches "FAQ route" and "intent route", so any answer worked out after
        // disposal fails here.
        EXPECT_TRUE(chatLog.filter(QStringLiteral(" route ")).isEmpty()) << chatLog.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.size(), typed);
        EXPECT_EQ(chat.suggestions(), chips);
        EXPECT_EQ(chat.isProcessing(), processing);
        // The onboarding is not completed, and its animation never plays.
        EXPECT_EQ(Utils::getCurrentOnboardingState(), c.state);
        EXPECT_TRUE(std::find(plays.begin(), plays.end(), AvatarAnimation::pointUpLeft) == plays.end());
    }
}

// Links in the typed text.

TEST_F(ChatTest, ALinkInAnAnswerOpensItsScreen)
{
    useStandInOverlay();
    // The hooks push placeholder pages whose names tell which hook ran.
    ScreenRoutes::faqVideos = [] { return PlaceholderPage::makeRoute(QStringLiteral("help_videos"), QStringLiteral("videos hook"), true); };
    ScreenRoutes::settingsPage = [] { return PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("settings hook"), true); };
    openAfterWelcome();
    send(QStringLiteral("What is Zelvo?"));
    ASSERT_TRUE(answered());
    const QString videos = QStringLiteral("zelvomesh://open/settings/faq");
    // The answer holds a markdown link to the videos screen.
    ASSERT_TRUE(answers().back().text.contains(QStringLiteral("](") + videos + QStringLiteral(")")));

    struct Case {
        const char *link;
        const char *screenName; // the page pushed, none for the browser
        const char *browsed;
    };
    // Only the exact links open screens; a trailing slash, a query or a capitalised scheme go to
    // the browser, which opens none of them.
    const std::vector<Case> cases = {
        {"zelvomesh://open/settings/faq", "videos hook", nullptr},
        {"zelvomesh://open/settings", "settings hook", nullptr},
        // Anything else goes to the browser, which opens web links only.
        {"zelvomesh://open/settings/", nullptr, nullptr},
        {"zelvomesh://open/settings/faq?x", nullptr, nullptr},
        {"Zelvomesh://open/settings", nullptr, nullptr},
        {"https://example.org/help", nullptr, "https://example.org/help"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        // Cleared for each case so only this tap's launches count.
        desktop.opened.clear();
        screen->onLinkTap(QString::fromLatin1(c.link));
        spin();
        if (c.screenName) {
            ASSERT_EQ(Navigator::instance().depth(), 2);
            auto *page = qobject_cast<PlaceholderPage *>(Navigator::instance().top()->screen());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->screenName(), QString::fromLatin1(c.screenName));
            EXPECT_TRUE(page->showBack());
            // Popped so that each case starts with only the chat on the stack.
            Navigator::instance().pop();
            spin();
        } else {
            EXPECT_EQ(Navigator::instance().depth(), 1);
        }
        if (c.browsed) {
            ASSERT_EQ(desktop.opened.size(), 1u);
            EXPECT_EQ(desktop.opened[0].url, QUrl(QString::fromLatin1(c.browsed)));
            // Web links open in the in-app browser view.
            EXPECT_EQ(desktop.opened[0].mode, zelvo::LaunchMode::inAppBrowserView);
        } else {
            EXPECT_TRUE(desktop.opened.empty());
        }
    }

    // Without the screens' hooks, marked placeholders stand in.
    ScreenRoutes::faqVideos = nullptr;
    // With the videos hook cleared, the same link pushes a placeholder named FaqVideosScreen.
    screen->onLinkTap(videos);
    spin();
    auto *page = qobject_cast<PlaceholderPage *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->screenName(), QStringLiteral("FaqVideosScreen"));
}

TEST_F(ChatTest, TheBackButtonPopsTheChat)
{
    open();
    bool popped = false;
    // onPopped runs when the route is popped; with the chat the only route, the stack is then
    // empty.
    screen->route()->onPopped([&popped](const QVariant &) { popped = true; });
    screen->onBack();
    spin();
    EXPECT_TRUE(popped);
    EXPECT_EQ(Navigator::instance().depth(), 0);
}

} // namespace
