/*
 * Keeps the one progress dialog. Show pushes a modal dialog route that neither the barrier nor the
 * back key can close, and remembers that route. Dismiss removes it, and the route's popped
 * callback resets the state whenever the route leaves.
 */
#include "widgets/loading_indicator_dialog.h"

#include "shell/navigator.h"
#include "shell/route.h"

LoadingIndicatorDialog &LoadingIndicatorDialog::_singleton()
{
    static LoadingIndicatorDialog dialog;
    return dialog;
}

void LoadingIndicatorDialog::show(const ScreenContext &context, const QString &message)
{
    // A second show while the dialog is showing keeps the first message.
    if (m_showing || !isMounted(context))
        return;
    m_showing = true;
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    options.barrierDismissible = false;
    options.backDismissible = false;
    auto *route = new Route(viewUrl(QStringLiteral("Zelvomesh.Widgets"), QStringLiteral("LoadingIndicatorDialogView")),
                            new LoadingIndicatorDialogScreen(message), options);
    m_route = route;
    route->onPopped([this, route](const QVariant &) {
        // Only the route still remembered resets the state, so an older route popping late cannot
        // clear a newer one.
        if (m_route == route) {
            m_showing = false;
            m_route = nullptr;
        }
    });
    Navigator::instance().push(route);
}

void LoadingIndicatorDialog::dismiss()
{
    if (!m_showing)
        return;
    // The state is cleared before the remove, so the popped callback finds m_route null and does
    // nothing.
    m_showing = false;
    Route *route = m_route;
    m_route = nullptr;
    // m_route is a QPointer: a route already destroyed reads as null and nothing is removed.
    if (route)
        Navigator::instance().remove(route);
}
