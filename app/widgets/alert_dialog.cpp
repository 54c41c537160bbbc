/*
 * Holds a title, a message and buttons for a QML view, and runs a button's action when the view
 * reports a press. show wraps the dialog in a Dialog-kind route and pushes it on the navigator;
 * close removes that route again.
 */
#include "widgets/alert_dialog.h"

#include "shell/navigator.h"
#include "shell/route.h"

#include <QVariantMap>

AlertDialog::AlertDialog(const QString &title, const QString &message, std::vector<Button> buttons)
    : m_title(title), m_message(message), m_buttons(std::move(buttons))
{
}

Route *AlertDialog::show(AlertDialog *dialog)
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    return Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Widgets"), QStringLiteral("AlertDialogView")), dialog, options));
}

QVariantList AlertDialog::buttons() const
{
    QVariantList list;
    for (const Button &button : m_buttons)
        list.append(QVariantMap{{QStringLiteral("label"), button.label}, {QStringLiteral("name"), button.name}});
    return list;
}

void AlertDialog::press(int index)
{
    // A press is ignored after unmounting, or when its index is outside the button list.
    if (!mounted() || index < 0 || index >= int(m_buttons.size()))
        return;
    // The action may close the dialog; the route deletes it later, not now.
    const auto action = m_buttons[std::size_t(index)].action;
    if (action)
        action(*this);
}

void AlertDialog::close()
{
    // Without a route, because the dialog was never shown or was already removed, close does
    // nothing.
    if (route())
        Navigator::instance().remove(route());
}
