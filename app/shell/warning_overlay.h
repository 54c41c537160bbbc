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

public:
    static constexpr qint64 messageDelayMs = 2000;
    static constexpr int charactersPerSecond = 70;
    static constexpr int fontSize = 28;

    static inline const QString faqLink = QStringLiteral("zelvomesh://open/settings/faq");
    static inline const QString settingsLink = QStringLiteral("zelvomesh://open/settings");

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

    // The close button's action, given by the root for a warning that does not block.
    void onDismiss(std::function<void()> action) { m_dismiss = std::move(action); }
    Q_INVOKABLE void dismiss();
    // A link of the typed text was activated.
    Q_INVOKABLE void openLink(const QString &link);

signals:
    void typedMessageChanged();

protected:
    void onMounted() override;

private:
    WarningModelPtr m_warning;
    QString m_typedMessage;
    std::function<void()> m_dismiss;
    zelvo::Timer m_messageTimer;
};
