/*
 * Backs the bottom sheet of options for one enrolment key in the list screen. show pushes the
 * sheet as a bottom-sheet route, holding the list and the key's id. Each action goes through
 * closeThen, which closes the route first and only then looks the key up again by id. If the list
 * is gone or no key has that id any more, nothing further happens.
 */
#include "screens/keys/certificate_options_sheet.h"

#include "screens/keys/certificate_list_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"

CertificateOptionsSheet::CertificateOptionsSheet(CertificateListScreen *list, const QString &certificateID)
    : m_list(list), m_certificateID(certificateID)
{
}

Route *CertificateOptionsSheet::show(CertificateListScreen *list, const QString &certificateID)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Keys"), QStringLiteral("CertificateOptionsSheetView")),
                  new CertificateOptionsSheet(list, certificateID), options));
}

QString CertificateOptionsSheet::keyName() const
{
    // keyName is empty when the list is gone or no key has this id, so the view never reads
    // through a null key.
    const ZelvoCertificatePtr key = m_list ? m_list->keyById(m_certificateID) : nullptr;
    return key ? key->friendlyName : QString();
}

namespace {

// The sheet closes first; the list then acts on the key, when both are still there.
template <typename Step>
void closeThen(CertificateOptionsSheet &sheet, QPointer<CertificateListScreen> list, QString id, Step step)
{
    // The route closes before the lookup, so the step acts on the list's current key rather than
    // one held since the sheet opened.
    sheet.closeRoute();
    if (!list)
        return;
    // A key removed while the sheet was open yields no step, even though the sheet has already
    // closed.
    if (ZelvoCertificatePtr key = list->keyById(id))
        step(*list, std::move(key));
}

} // namespace

void CertificateOptionsSheet::deleteKey()
{
    closeThen(*this, m_list, m_certificateID,
              [](CertificateListScreen &list, ZelvoCertificatePtr key) { list.confirmCertificateRemove(std::move(key)); });
}

void CertificateOptionsSheet::exportKey()
{
    closeThen(*this, m_list, m_certificateID, [](CertificateListScreen &list, ZelvoCertificatePtr key) {
        [[maybe_unused]] auto running = list.callExport(std::move(key));
    });
}

void CertificateOptionsSheet::exportCli()
{
    closeThen(*this, m_list, m_certificateID, [](CertificateListScreen &list, ZelvoCertificatePtr key) {
        [[maybe_unused]] auto running = list.callExportCli(std::move(key));
    });
}

void CertificateOptionsSheet::howToUse()
{
    closeThen(*this, m_list, m_certificateID, [](CertificateListScreen &list, ZelvoCertificatePtr) { list.openHowToUse(); });
}

void CertificateOptionsSheet::cancel() { closeRoute(); }
