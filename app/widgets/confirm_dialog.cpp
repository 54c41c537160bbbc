/*
 * Builds the confirmation dialog's state and shows it as a dialog route on the navigator. Cancel
 * and close remove that route with a result, and the route's popped callback passes that result on
 * to the caller of show. Confirm runs the onConfirm coroutine, which is expected to close the
 * dialog itself through close.
 */
#include "widgets/confirm_dialog.h"

#include "shell/navigator.h"
#include "shell/route.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcConfirmDialog, "zelvo.confirmdialog")

ConfirmDialog::ConfirmDialog(Action onConfirm, const QString &title, const QString &message,
                             const QString &confirmLabel, const QString &cancelLabel)
    : m_onConfirm(std::move(onConfirm)), m_title(title), m_message(message), m_confirmLabel(confirmLabel),
      m_cancelLabel(cancelLabel)
{
}

Route *ConfirmDialog::show(const ScreenContext &context, ConfirmDialog *dialog,
                           std::function<void(const QVariant &)> onClosed)
{
    // With an unmounted context the dialog never gets a route, so it is deleted here and the
    // caller gets null.
    if (!isMounted(context)) {
        delete dialog;
        return nullptr;
    }
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    auto *route = new Route(viewUrl(QStringLiteral("Zelvomesh.Widgets"), QStringLiteral("ConfirmDialogView")), dialog, options);
    if (onClosed)
        route->onPopped(std::move(onClosed));
    return Navigator::instance().push(route);
}

void ConfirmDialog::cancel() { close(false); }

void ConfirmDialog::close(const QVariant &result)
{
    // Before the route is pushed, or after it is removed, route() is empty and close does nothing.
    if (route())
        Navigator::instance().remove(route(), result);
}

QCoro::QmlTask ConfirmDialog::confirm()
{
    return runConfirm();
}

QCoro::Task<> ConfirmDialog::runConfirm()
{
    // With no action the task completes at once.
    if (!m_onConfirm)
        co_return;
    // The action may close the dialog and so delete this object: keep the action alive here.
    const Action action = m_onConfirm;
    try {
        co_await action();
    } catch (const std::exception &error) {
        // A std::exception from the action is logged, and the task still ends normally for the
        // view's tap guard.
        qCWarning(lcConfirmDialog) << "confirm action failed:" << error.what();
    }
}
