#pragma once
// The server warning's overlay page: the mascot waving above the warning's typed text, and a
// close button for a warning that does not block. Links in the text open the settings, the
// help videos, or (any other) the system's opener for safe schemes.

#include "core/base/scheduler.h"
#include "models/warning_model.h"
#include "shell/screen_state.h"

#include <QString>
#include <functional>

class Route;

// The page's mascot and typewriter. Their controllers belong to the assistant's widgets, above
// the shell, so the application hands the shell a maker for them (`WarningOverlay::setVoiceMaker`).
class WarningOverlayVoice : public QObject {
    Q_OBJECT
    // A ZelvoAnimationController and a ZelvoMarkdownTypewriterController, for the view.
    Q_PROPERTY(QObject *mascot READ mascot CONSTANT)
    Q_PROPERTY(QObject *typewriter READ typewriter CONSTANT)

public:
    using QObject::QObject;
    virtual QObject *mascot() const = 0;
    virtual QObject *typewriter() const = 0;
    // Queues a Markdown text on the typewriter.
    virtual void say(const QString &markdown) = 0;
};

class WarningOverlay : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the root")
    Q_PROPERTY(bool blocking READ blocking CONSTANT)
    Q_PROPERTY(QString warningID READ warningID CONSTANT)
    // The text given to the typewriter 2 s after the page started; empty before.
    Q_PROPERTY(QString typedMessage READ typedMessage NOTIFY typedMessageChanged)
    Q_PROPERTY(int typingSpeed READ typingSpeed CONSTANT)
    Q_PROPERTY(int textSize READ textSize CONSTANT)
    // None when the application gave no maker: the view then shows the mark and the plain text.
    Q_PROPERTY(QObject *voice READ voice CONSTANT)

public:
    static constexpr qint64 messageDelayMs = 2000;
    static constexpr int charactersPerSecond = 70;
    static constexpr int fontSize = 28;

    static inline const QString faqLink = QStringLiteral("zelvomesh://open/settings/faq");
    static inline const QString settingsLink = QStringLiteral("zelvomesh://open/settings");

    using VoiceMaker = std::function<WarningOverlayVoice *(QObject *parent)>;
    // Every overlay made afterwards gets its voice from the maker, made with the page and ended
    // with it.
    static void setVoiceMaker(VoiceMaker maker);

    explicit WarningOverlay(WarningModelPtr warning);

    // The page as the root pushes it: over everything, behind a black barrier at 85 % that
    // only a warning that does not block may be closed through (a tap or the back key).
    static Route *makeRoute(WarningOverlay *overlay);

    bool blocking() const { return m_warning->block; }
    QString warningID() const { return m_warning->warningID; }
    QString typedMessage() const { return m_typedMessage; }
    int typingSpeed() const { return charactersPerSecond; }
    int textSize() const { return fontSize; }
    const WarningModelPtr &warning() const { return m_warning; }
    QObject *voice() const { return m_voice; }

    // The close button's action, given by the root for a warning that does not block.
    void onDismiss(std::function<void()> action) { m_dismiss = std::move(action); }
    Q_INVOKABLE void dismiss();
    // A link of the typed text was activated: the two in-app links, or a web page over https.
    Q_INVOKABLE void openLink(const QString &link);

signals:
    void typedMessageChanged();

protected:
    void onMounted() override;

private:
    WarningModelPtr m_warning;
    QString m_typedMessage;
    WarningOverlayVoice *m_voice = nullptr;
    std::function<void()> m_dismiss;
    zelvo::Timer m_messageTimer;
};
