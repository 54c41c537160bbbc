#pragma once
// The shared confirmation dialog: a title, a message, a cancel action that closes it with the
// result false, and a confirm action that runs `onConfirm`, which closes the dialog itself.

#include "shell/screen_state.h"

#include <QString>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>

class Route;

class ConfirmDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    using Action = std::function<QCoro::Task<>()>;

    ConfirmDialog(Action onConfirm, const QString &title, const QString &message, const QString &confirmLabel,
                  const QString &cancelLabel);

    // Shows the dialog over the context's navigator; null when the context is gone. The
    // callback gets the result the dialog closed with.
    static Route *show(const ScreenContext &context, ConfirmDialog *dialog,
                       std::function<void(const QVariant &)> onClosed = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    QString cancelLabel() const { return m_cancelLabel; }

    Q_INVOKABLE void cancel();
    // Runs onConfirm; the view's tap guard waits for it.
    Q_INVOKABLE QCoro::QmlTask confirm();
    // Closes the dialog with a result (for onConfirm).
    void close(const QVariant &result = {});

private:
    QCoro::Task<> runConfirm();

    Action m_onConfirm;
    QString m_title;
    QString m_message;
    QString m_confirmLabel;
    QString m_cancelLabel;
};
