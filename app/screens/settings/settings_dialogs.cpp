/*
 * Implements the settings screen's start-tab dialog, access-code dialog and join-pass sheet. Each
 * builds its own route and closes through closeWith, which hands an optional result to whatever
 * listens on the route's pop. The sheet reformats every change of its code field and, on confirm,
 * passes the code to its owning settings screen.
 */
#include "screens/settings/settings_dialogs.h"

#include "core/utils/pass_code.h"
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

// Does nothing for a screen with no route; the default result is an invalid QVariant, which the
// settings screen treats as no answer.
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
    // Any index but 1 counts as 0, so 2 or -1 select home, just as the constructor maps every tab
    // but vpn to 0.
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
    // The owner may be gone, and the dialog still closes; self is checked because the await can
    // outlive it.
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

// The typed text becomes the route's result, which the settings screen's pop callback reads.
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
    if (text.contains(QLatin1Char('/'))) {
        // Text with a slash is taken as a pass link: a link that yields a code is formatted as
        // that code, and anything else stays as typed.
        const std::optional<QString> code = PassCode::fromText(text.trimmed());
        return code ? formatCode(*code) : text;
    }
    // Only the grouping's own form is regrouped: a code of another form (other characters, a
    // dash elsewhere) is the backend's and goes as typed.
    QString plain;
    for (const QChar c : text) {
        if (c == QLatin1Char('-')) {
            // A dash is kept only after the 4th or 8th character, with at most two in the whole
            // text: "ab-cd" and "a-b-c-d" come back unchanged, while "abcd-" becomes "abcd".
            if ((plain.size() != 4 && plain.size() != 8) || text.count(QLatin1Char('-')) > 2)
                return text;
            continue;
        }
        // Only ASCII letters and digits count, so any other character leaves the text as typed.
        const bool alnum = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!alnum)
            return text;
        plain += c;
    }
    // More than 12 come back without dashes: "abcd-efgh-ijklm" gives "abcdefghijklm".
    if (plain.size() > 12)
        return plain;
    QString grouped;
    // Regroups from scratch, so "abcdefghi" gives "abcd-efgh-i".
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
    // m_code is set before reformatted is emitted, so the setCode call that the emission leads to
    // already sees the new code.
    m_code = formatted;
    if (formatted != text)
        emit reformatted(formatted);
    if (changed)
        emit codeChanged();
}

void OrvellaPassSheet::confirm()
{
    const QString trimmed = m_code.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString code = PassCode::fromText(trimmed).value_or(trimmed);
    // The owner is read before closeWith removes the route, so nothing of this sheet is used
    // afterwards.
    QPointer<SettingsScreen> owner = m_owner;
    closeWith(this);
    if (owner)
        owner->openOrvellaWithCode(code);
}
