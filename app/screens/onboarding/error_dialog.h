#pragma once
// PLACEHOLDER for the shared error dialog (Elements::showError) until it lands on main: one "OK"
// button that closes it. Shown on the context, else on the last built screen; nothing without
// either. Replace showError's body by Elements::showError.

#include "shell/screen_state.h"

#include <QString>

class OnboardingErrorDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    OnboardingErrorDialog(QString title, QString message) : m_title(std::move(title)), m_message(std::move(message)) {}

    static void showError(const ScreenContext &context, const QString &title, const QString &message);
    // PLACEHOLDER for Elements::showSnackBar: the root's messenger, when the context (else the
    // last built screen) is mounted.
    static void showSnackBar(const ScreenContext &context, const QString &text);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    Q_INVOKABLE void ok();

private:
    QString m_title;
    QString m_message;
};
