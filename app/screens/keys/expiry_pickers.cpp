/*
 * Backs the two expiry dialogs: a month-grid date picker bounded by a first and a last day, and an
 * hour-and-minute time picker. Both are pushed as dialog routes by showDialog and format their
 * texts in the system locale. Each keeps its pick locally until confirm, which closes the route
 * and only then calls the stored callback with the pick; cancel closes without calling it. The
 * grid counts months from 0, so every method taking a day adds 1 to the month before building a
 * QDate.
 */
#include "screens/keys/expiry_pickers.h"

#include "core/utils/translations.h"
#include "shell/navigator.h"
#include "shell/route.h"

#include <QLocale>

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Keys");

Route *showDialog(const QString &view, ScreenState *screen)
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    return Navigator::instance().push(new Route(viewUrl(kModule, view), screen, options));
}

// The locale is built anew on each call from Utils::systemLocaleName rather than cached.
QLocale userLocale() { return QLocale(Utils::systemLocaleName()); }

} // namespace

// ---- Date ----

ExpiryDatePicker::ExpiryDatePicker(QDate initial, QDate first, QDate last, Picked picked)
    : m_first(first), m_last(last), m_selected(initial), m_shown(initial.year(), initial.month(), 1),
      m_picked(std::move(picked))
{
}

Route *ExpiryDatePicker::show(ExpiryDatePicker *picker) { return showDialog(QStringLiteral("ExpiryDatePickerView"), picker); }

// A title names the month on its own (Russian "январь 2026"); a day is named by the language's own
// long date ("понедельник, 5 января 2026 г.", Spanish "lunes, 5 de enero de 2026").
QString ExpiryDatePicker::monthTitle() const
{
    const QLocale locale = userLocale();
    return locale.standaloneMonthName(m_shown.month()) + u' ' + locale.toString(m_shown, QStringLiteral("yyyy"));
}

QString ExpiryDatePicker::dayName(int year, int month0, int day) const
{
    return userLocale().toString(QDate(year, month0 + 1, day), QLocale::LongFormat);
}

QString ExpiryDatePicker::localeName() const { return userLocale().name(); }

// Going back stops at the month of m_first: with m_first 2026-03-15, a shown 2026-04-01 may go
// back, but a shown 2026-03-01 may not.
bool ExpiryDatePicker::canGoBack() const { return m_shown > QDate(m_first.year(), m_first.month(), 1); }

bool ExpiryDatePicker::canGoForward() const { return m_shown < QDate(m_last.year(), m_last.month(), 1); }

QString ExpiryDatePicker::selectedText() const { return userLocale().toString(m_selected, QLocale::ShortFormat); }

QString ExpiryDatePicker::dayKey(int year, int month0, int day) { return QDate(year, month0 + 1, day).toString(Qt::ISODate); }

bool ExpiryDatePicker::selectable(int year, int month0, int day) const
{
    const QDate date(year, month0 + 1, day);
    // isValid rejects days the grid may ask about that the month lacks, such as day 31 with month0
    // 3, which is April.
    return date.isValid() && date >= m_first && date <= m_last;
}

void ExpiryDatePicker::select(int year, int month0, int day)
{
    if (!selectable(year, month0, day))
        return;
    m_selected = QDate(year, month0 + 1, day);
    emit selectedChanged();
}

void ExpiryDatePicker::previousMonth()
{
    if (!canGoBack())
        return;
    m_shown = m_shown.addMonths(-1);
    emit shownChanged();
}

void ExpiryDatePicker::nextMonth()
{
    if (!canGoForward())
        return;
    m_shown = m_shown.addMonths(1);
    emit shownChanged();
}

void ExpiryDatePicker::confirm()
{
    // The caller may show the next dialog: this one goes first.
    const Picked picked = m_picked;
    // Both the callback and the date are taken into locals before closeRoute, so the call after it
    // reads nothing from this object.
    const QDate date = m_selected;
    closeRoute();
    if (picked)
        picked(date);
}

void ExpiryDatePicker::cancel() { closeRoute(); }

// ---- Time ----

ExpiryTimePicker::ExpiryTimePicker(QTime initial, Picked picked)
    : m_hour(initial.hour()), m_minute(initial.minute()), m_picked(std::move(picked))
{
}

Route *ExpiryTimePicker::show(ExpiryTimePicker *picker) { return showDialog(QStringLiteral("ExpiryTimePickerView"), picker); }

void ExpiryTimePicker::setHour(int hour)
{
    // Out-of-range values are dropped rather than clamped, and an unchanged hour emits no
    // timeChanged, so writing back the same value emits nothing.
    if (hour < 0 || hour > 23 || hour == m_hour)
        return;
    m_hour = hour;
    emit timeChanged();
}

void ExpiryTimePicker::setMinute(int minute)
{
    if (minute < 0 || minute > 59 || minute == m_minute)
        return;
    m_minute = minute;
    emit timeChanged();
}

QString ExpiryTimePicker::timeText() const { return userLocale().toString(QTime(m_hour, m_minute), QLocale::ShortFormat); }

void ExpiryTimePicker::confirm()
{
    const Picked picked = m_picked;
    const QTime time(m_hour, m_minute);
    closeRoute();
    if (picked)
        picked(time);
}

void ExpiryTimePicker::cancel() { closeRoute(); }
