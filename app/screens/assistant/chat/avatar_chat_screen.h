#pragma once
// The assistant's chat: the user types a question or taps a suggestion chip and the mascot
// answers in the typed-message view, from the FAQ when the router is confident enough, else
// through intent detection and the responder. On its first start it builds the server FAQ
// overlay from the local configuration, with a key for every chip and keyword.

#include "core/base/scheduler.h"
#include "models/faq_conversations_config.h"
#include "models/json.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>

class FAQRouter;
class ZelvoNLU;
class ZelvoResponder;

class AvatarChatScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(ZelvoMarkdownTypewriterController *typewriter READ typewriter CONSTANT)
    Q_PROPERTY(ZelvoAnimationController *zelvoController READ zelvoController CONSTANT)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool isInputFocused READ isInputFocused NOTIFY isInputFocusedChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    // The chips two by two, as the view lays them out in columns.
    Q_PROPERTY(QVariantList suggestionColumns READ suggestionColumns NOTIFY suggestionsChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)

public:
    static constexpr qint64 welcomeDelayMs = 1000;
    static constexpr qint64 welcomeChipsDelayMs = 6000;
    static constexpr qint64 onboardingTryDelayMs = 5000;
    static constexpr qint64 answerDelayMs = 600;
    static constexpr qint64 answerBaseMs = 800;
    static constexpr qint64 answerPerCharacterMs = 15;
    static constexpr qint64 completionDelayMs = 3000;
    static constexpr qint64 laughEndDelayMs = 3000;
    static constexpr double faqThreshold = 0.6;
    // Stands for the mascot in front of each answer.
    static inline const QString mascotEmoji = QStringLiteral("\U0001F60A");

    AvatarChatScreen();
    ~AvatarChatScreen() override;
    // A standard page; the home screen waits until it is popped.
    static Route *makeRoute();

    ZelvoMarkdownTypewriterController *typewriter() const { return m_typewriterController; }
    ZelvoAnimationController *zelvoController() const { return m_zelvoController; }
    bool isProcessing() const { return m_isProcessing; }
    bool isInputFocused() const { return m_isInputFocused; }
    QStringList suggestions() const { return m_suggestions; }
    QVariantList suggestionColumns() const;
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);

    // The send button and the input's submit action.
    Q_INVOKABLE void onSendMessage();
    Q_INVOKABLE void onSuggestionTap(const QString &text);
    // A link in the typed text.
    Q_INVOKABLE void onLinkTap(const QString &link);
    // The input's focus, as the view sees it.
    Q_INVOKABLE void setInputFocused(bool focused);
    Q_INVOKABLE void onBack();
    Q_INVOKABLE void onMascotLaugh();
    Q_INVOKABLE void onMascotReleased();
    Q_INVOKABLE void reportActivity();

    QCoro::Task<> handleUserMessage(QString text);
    QCoro::Task<> showZelvoResponse(QString answer);
    QStringList getChipsForFaqKey(const QString &key, const QString &languageCode) const;
    static QStringList getDefaultSuggestions();
    // The platform locale's language ("pt" for pt_BR), "en" when it cannot be read.
    static QString getUserLocale();
    static void executeServerAction(const Json &action);

    // The overlay built from the local configuration (process-wide; once, while there is none).
    static void setupServerFromLocalConfig();
    static void ensureChipsAsKeywords(const QString &key, const FaqItemPtr &item, OrderedMap<FaqItemPtr> &map);
    static QStringList generateChipKeyVariations(const QString &key, const QString &normalisedChip);
    static QString camelToSnake(const QString &text);
    // The user's own words as Markdown that shows them as typed, line breaks kept.
    static QString asTyped(const QString &text);

signals:
    void isProcessingChanged();
    void isInputFocusedChanged();
    void suggestionsChanged();
    void inputTextChanged();
    // The view takes the focus from the input.
    void inputUnfocusRequested();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    QCoro::Task<> initializeConversationSystem();
    void checkOnboardingAndStart();
    QCoro::Task<> startWelcomeMessage();
    QCoro::Task<> startOnboardingWelcomeMessage();
    QCoro::Task<> answerChip(QString text, bool completesChatStep);
    void appendUserLine(const QString &text);
    void type(const QString &text);
    void append(const QString &text, double gap);
    void setProcessing(bool processing);
    void setSuggestions(const QStringList &suggestions);
    void setInputFocusedFlag(bool focused);

    ZelvoMarkdownTypewriterController *m_typewriterController;
    QString m_inputText;
    ZelvoNLU *m_nlu = nullptr;
    FAQRouter *m_faqRouter = nullptr;
    ZelvoResponder *m_responder = nullptr;
    ZelvoAnimationController *m_zelvoController;
    bool m_isProcessing = false;
    QStringList m_suggestions;
    bool m_isInputFocused = false;
    bool m_started = false;
    // A chip tap during the onboarding has taken the chat step; later taps leave it alone.
    bool m_chatStepTaken = false;
    zelvo::Timer m_laughEndTimer;
};
