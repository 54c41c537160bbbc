#include "screens/settings/settings_dialogs.h"

#include "core/utils/translations.h"
#include "screens/settings/settings_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Settings");

Route::Options dialogOptions()
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    return options;
}

void closeWith(ScreenState *screen, const QVariant &result = {})
{
    if (screen->route())
        Navigator::instance().remove(screen->route(), result);
}

} // namespace

// ---- Start tab ----

DefaultTabDialog::DefaultTabDialog(SettingsScreen *owner, TabsEnum current)
    : m_owner(owner), m_choice(current == TabsEnum::vpn ? 1 : 0)
{
}

Route *DefaultTabDialog::makeRoute(SettingsScreen *owner, TabsEnum current)
{
    return new Route(viewUrl(kModule, QStringLiteral("DefaultTabDialogView")), new DefaultTabDialog(owner, current),
                     dialogOptions());
}

QStringList DefaultTabDialog::options() const
{
    return {Utils::getString(QStringLiteral("home_2")), Utils::getString(QStringLiteral("vpn"))};
}

void DefaultTabDialog::setChoice(int index)
{
    index = index == 1 ? 1 : 0;
    if (index == m_choice)
        return;
    m_choice = index;
    emit choiceChanged();
}

void DefaultTabDialog::cancel() { closeWith(this); }

QCoro::QmlTask DefaultTabDialog::confirm() { return runConfirm(); }

QCoro::Task<> DefaultTabDialog::runConfirm()
{
    QPointer<DefaultTabDialog> self(this);
    const TabsEnum tab = tabAt(m_choice);
    if (m_owner)
        co_await m_owner->setDefaultTab(tab);
    if (self)
        closeWith(self.data());
}

// ---- Access code ----

Route *AccessCodeDialog::makeRoute()
{
    return new Route(viewUrl(kModule, QStringLiteral("AccessCodeDialogView")), new AccessCodeDialog(), dialogOptions());
}

void AccessCodeDialog::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void AccessCodeDialog::cancel() { closeWith(this); }

void AccessCodeDialog::confirm() { closeWith(this, m_text); }

// ---- Join-pass code ----

Route *OrvellaPassSheet::makeRoute(SettingsScreen *owner)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return new Route(viewUrl(kModule, QStringLiteral("OrvellaPassSheetView")), new OrvellaPassSheet(owner), options);
}

QString OrvellaPassSheet::formatCode(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char('-'));
    plain.truncate(12);
    QString grouped;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == 4 || i == 8)
            grouped += QLatin1Char('-');
        grouped += plain.at(i);
    }
    return grouped;
}

void OrvellaPassSheet::setCode(const QString &text)
{
    // The formatter's own text comes back here once and changes nothing then.
    const QString formatted = formatCode(text);
    const bool changed = formatted != m_code;
    m_code = formatted;
    if (formatted != text)
        emit reformatted(formatted);
    if (changed)
        emit codeChanged();
}

void OrvellaPassSheet::confirm()
{
    const QString code = m_code.trimmed();
    if (code.isEmpty())
        return;
    QPointer<SettingsScreen> owner = m_owner;
    closeWith(this);
    if (owner)
        owner->openOrvellaWithCode(code);
}
