#include "screens/network_page/page_sheets.h"

#include "core/utils/translations.h"
#include "screens/network_page/zelvomesh_page.h"
#include "shell/navigator.h"
#include "shell/route.h"

#include <QVariantMap>

namespace {

Route *showSheet(const ScreenContext &context, ScreenState *sheet, const QString &view)
{
    if (!isMounted(context)) {
        delete sheet;
        return nullptr;
    }
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.NetworkPage"), view), sheet, options));
}

} // namespace

Route *PageMenu::show(const ScreenContext &context, PageMenu *menu)
{
    return showSheet(context, menu, QStringLiteral("PageMenuView"));
}

QVariantList PageMenu::entries() const
{
    QVariantList list;
    for (const Entry &entry : m_entries)
        list.append(QVariantMap{{QStringLiteral("key"), entry.key},
                                {QStringLiteral("label"), Utils::getString(entry.key)},
                                {QStringLiteral("icon"), entry.icon}});
    return list;
}

QStringList PageMenu::keys() const
{
    QStringList keys;
    for (const Entry &entry : m_entries)
        keys << entry.key;
    return keys;
}

void PageMenu::choose(const QString &key)
{
    for (const Entry &entry : m_entries) {
        if (entry.key != key)
            continue;
        // Closing deletes this menu: keep what runs after it.
        const std::function<void()> action = entry.action;
        const bool closesLast = entry.closesLast;
        QPointer<PageMenu> self(this);
        if (!closesLast)
            close();
        if (action)
            action();
        if (closesLast && self)
            self->close();
        return;
    }
}

void PageMenu::close()
{
    if (route())
        Navigator::instance().remove(route());
}

Route *PageFormSheet::show(const ScreenContext &context, PageFormSheet *sheet)
{
    return showSheet(context, sheet, QStringLiteral("PageFormSheetView"));
}

namespace {

// Characters that count as typed code: all but the dashes the mask puts in and blanks.
qsizetype typedCodeLength(const QString &text)
{
    qsizetype length = 0;
    for (const QChar c : text)
        length += c != QLatin1Char('-') && !c.isSpace();
    return length;
}

} // namespace

void PageFormSheet::setText(const QString &text)
{
    // The field reading back the mask's own text changes nothing, nor what was said about it.
    if (text == m_text)
        return;
    const QString next = m_options.codeField ? ZelvomeshPage::maskCode(text) : text;
    // Typing the mask drops is said, not lost without a word.
    const QString error = m_options.codeField && typedCodeLength(text) > typedCodeLength(next)
        ? Utils::getString("code_has_twelve_characters") : QString();
    if (error != m_fieldError) {
        m_fieldError = error;
        emit fieldErrorChanged();
    }
    if (next == m_text) {
        // The field may hold what the mask refused: it reads the text again.
        emit textChanged();
        return;
    }
    m_text = next;
    if (m_options.textEdited)
        m_options.textEdited(m_text);
    emit textChanged();
}

void PageFormSheet::confirm()
{
    if (m_options.confirm)
        m_options.confirm(*this, m_text);
}

void PageFormSheet::showInfo()
{
    if (m_options.info)
        m_options.info();
}

void PageFormSheet::close()
{
    if (route())
        Navigator::instance().remove(route());
}
