/*
 * Backs the sheet that gathers a new enrolment key's friendly name, device count, expiry and hubs,
 * and has the list screen generate the key. The chosen hubs live on the list, so the list's change
 * signal is forwarded as valuesChanged. The expiry comes from the date dialog, whose confirm opens
 * the time dialog, whose confirm calls setExpiryFromPick. generateKey checks the values in a fixed
 * order and shows only the first failure, then awaits the list with copies of the values.
 */
#include "screens/keys/generate_certificate_sheet.h"

#include "core/base/scheduler.h"
#include "core/utils/string_extension.h"
#include "core/utils/translations.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/expiry_pickers.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QDateTime>

GenerateCertificateSheet::GenerateCertificateSheet(CertificateListScreen *list) : m_list(list)
{
    if (list)
        connect(list, &CertificateListScreen::chosenHubsChanged, this, &GenerateCertificateSheet::valuesChanged);
}

Route *GenerateCertificateSheet::show(CertificateListScreen *list)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Keys"), QStringLiteral("GenerateCertificateSheetView")),
                  new GenerateCertificateSheet(list), options));
}

void GenerateCertificateSheet::setFriendlyName(const QString &text)
{
    if (m_friendlyName == text)
        return;
    m_friendlyName = text;
    emit valuesChanged();
}

void GenerateCertificateSheet::setNumberOfDevices(const QString &text)
{
    if (m_numberOfDevices == text)
        return;
    m_numberOfDevices = text;
    emit valuesChanged();
}

QString GenerateCertificateSheet::expiryText() const
{
    return m_expiry ? CertificateListScreen::formatTimeDifference(*m_expiry) : Utils::getString("tap_to_select");
}

bool GenerateCertificateSheet::hasHubs() const { return m_list && !m_list->chosenHubNames().isEmpty(); }

QString GenerateCertificateSheet::hubsText() const
{
    return hasHubs() ? m_list->chosenHubNames().join(QStringLiteral(", ")) : Utils::getString("tap_to_select");
}

void GenerateCertificateSheet::setGenerating(bool on)
{
    if (m_generating == on)
        return;
    m_generating = on;
    emit generatingChanged();
}

qint64 GenerateCertificateSheet::expiryFromPick(const QDate &date, const QTime &time, qint64 nowMs)
{
    // Seconds are dropped by rebuilding the time from hour and minute only, and the date and time
    // are read as local time.
    const QDateTime picked(date, QTime(time.hour(), time.minute()), Qt::LocalTime);
    const qint64 ms = picked.toMSecsSinceEpoch();
    // A pick in the past falls back to 30 minutes from now. Picking today at 09:00 when it is
    // 10:00 gives nowMs + 1,800,000.
    return ms < nowMs ? nowMs + earliestExpirySeconds * 1000 : ms;
}

void GenerateCertificateSheet::setExpiryFromPick(const QDate &date, const QTime &time)
{
    m_expiry = expiryFromPick(date, time, zelvo::nowMsSinceEpoch());
    emit valuesChanged();
}

void GenerateCertificateSheet::openExpiryPickers()
{
    if (!mounted())
        return;
    const QDateTime now = zelvo::localNow();
    // The first offered day is the date 30 minutes from now. At 23:50 that is 00:20, so the grid
    // starts at the next date.
    const QDate first = now.addSecs(earliestExpirySeconds).date();
    const QDate last = now.addSecs(latestExpirySeconds).date();
    // The callbacks hold a guarded pointer because they run after the dialogs close, and the sheet
    // may be gone by then.
    QPointer<GenerateCertificateSheet> self(this);
    ExpiryDatePicker::show(new ExpiryDatePicker(first, first, last, [self](const QDate &date) {
        if (!self || !self->mounted())
            return;
        // The time dialog starts at the current local time and opens only from the date's confirm,
        // so cancelling the date never shows it.
        ExpiryTimePicker::show(new ExpiryTimePicker(zelvo::localNow().time(), [self, date](const QTime &time) {
            if (self)
                self->setExpiryFromPick(date, time);
        }));
    }));
}

void GenerateCertificateSheet::openHubSelection()
{
    if (m_list)
        m_list->callGroupSelectionScreen();
}

void GenerateCertificateSheet::showKeyHelp() { Elements::showTrenvikKeyDescriptionDialog(this); }

void GenerateCertificateSheet::showWhoops(const QString &key)
{
    Elements::showError(this, Utils::getString("whoops"), Utils::getString(key));
}

QCoro::QmlTask GenerateCertificateSheet::generate() { return generateKey(); }

QCoro::Task<> GenerateCertificateSheet::generateKey()
{
    if (m_generating || !m_list)
        co_return;
    // Only counts from 1 to 999 pass the two checks below.
    const qint64 n = StringExtension::toInt(m_numberOfDevices);
    if (n <= 0) {
        showWhoops(QStringLiteral("number_of_devices_must_be_greater_than_0"));
        co_return;
    }
    if (n >= 1000) {
        showWhoops(QStringLiteral("number_of_devices_must_be_smaller_than_1000"));
        co_return;
    }
    if (!m_expiry) {
        showWhoops(QStringLiteral("please_select_an_expiration_date"));
        co_return;
    }
    if (m_list->chosenHubs().isEmpty()) {
        showWhoops(QStringLiteral("please_select_at_least_one_quillon_hub"));
        co_return;
    }
    if (m_friendlyName.isEmpty()) {
        showWhoops(QStringLiteral("please_enter_a_friendly_name"));
        co_return;
    }

    // The sheet may close while the await runs, so the values are copied first and both objects
    // are held through guarded pointers.
    QPointer<GenerateCertificateSheet> self(this);
    QPointer<CertificateListScreen> list = m_list;
    setGenerating(true);
    const qint64 expiry = *m_expiry;
    const QString name = m_friendlyName;
    const OrderedMap<bool> hubs = m_list->chosenHubs();
    const bool generated = co_await m_list->generateCertificate(expiry, name, hubs, n);
    if (!self)
        co_return;
    setGenerating(false);
    // generating is reset before the mounted check, so a sheet that is still alive but no longer
    // mounted does not stay busy.
    if (!mounted())
        co_return;
    if (generated) {
        Elements::showSnackBar(this, Utils::getString("trenvik_key_generated_successfully"));
        closeRoute();
        if (list) {
            list->clearChosenHubs();
            [[maybe_unused]] auto running = list->fetchCertificates(true);
        }
        co_return;
    }
    // On failure the sheet closes first, and the error is shown in the list screen's context
    // rather than the closed sheet's.
    closeRoute();
    Elements::showError(ScreenContext(list.data()), Utils::getString("whoops"),
                        Utils::getString("failed_to_generate_trenvik_key"));
}
