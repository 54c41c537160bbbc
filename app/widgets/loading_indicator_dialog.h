#pragma once
// The modal progress dialog with a message: one process-wide instance serves every screen. It
// counts as showing from the moment it is asked to show, so a dismiss that follows at once closes
// it; and it stops counting as showing whenever its route leaves, however that happens.

#include "shell/screen_state.h"

#include <QPointer>
#include <QString>

class Route;

// What the dialog's view binds to.
class LoadingIndicatorDialogScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown through LoadingIndicatorDialog")
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit LoadingIndicatorDialogScreen(const QString &message) : m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class LoadingIndicatorDialog {
public:
    static LoadingIndicatorDialog &_singleton();

    // Nothing while showing, or when the context is gone.
    void show(const ScreenContext &context, const QString &message);
    // Closes the dialog when it is showing; otherwise nothing (so a second call never closes
    // what lies below).
    void dismiss();

    bool showing() const { return m_showing; }
    Route *route() const { return m_route; }

private:
    LoadingIndicatorDialog() = default;
    bool m_showing = false;
    QPointer<Route> m_route;
};
