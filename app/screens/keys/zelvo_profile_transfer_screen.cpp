/*
 * Backs the profile transfer screen and its export and import sheets. Both sheets act on this
 * screen's fields, so the typed passwords, the pasted text and the chosen file stay on the screen
 * while a sheet opens and closes. Export checks the two passwords, seals the profile, writes it to
 * a private hand-off file, offers it to share or save, and removes the file. Import asks for
 * confirmation, reads the chosen file or else the pasted text, imports it and, on success,
 * replaces this screen's route with onboarding. The exporting and importing flags stop a second
 * press from starting a second run.
 */
#include "screens/keys/zelvo_profile_transfer_screen.h"

#include "core/events/file_logger.h"
#include "core/profile/profile_transfer.h"
#include "core/utils/desktop_services.h"
#include "core/utils/private_file.h"
#include "core/utils/translations.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Keys");

// An already finished task for the confirm dialog's callback, which must return a task but has
// nothing to await.
QCoro::Task<> nothing() { co_return; }

Route *showSheet(const QString &view, ProfileTransferSheet *sheet)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return Navigator::instance().push(new Route(viewUrl(kModule, view), sheet, options));
}

void closeSheet(const QPointer<ProfileTransferSheet> &sheet)
{
    // A sheet the user already closed, or one no longer mounted, is left alone, so closing it
    // twice does nothing.
    if (sheet && sheet->mounted())
        sheet->closeRoute();
}

} // namespace

Route *ZelvoProfileTransferScreen::makeRoute(bool importOnly)
{
    return new Route(viewUrl(kModule, QStringLiteral("ZelvoProfileTransferScreenView")),
                     new ZelvoProfileTransferScreen(importOnly));
}

void ZelvoProfileTransferScreen::setExportPassword(const QString &text)
{
    if (m_exportPassword != text) {
        m_exportPassword = text;
        emit textsChanged();
    }
}

void ZelvoProfileTransferScreen::setExportPasswordConfirm(const QString &text)
{
    if (m_exportPasswordConfirm != text) {
        m_exportPasswordConfirm = text;
        emit textsChanged();
    }
}

void ZelvoProfileTransferScreen::setPastedProfile(const QString &text)
{
    if (m_pastedProfile != text) {
        m_pastedProfile = text;
        emit textsChanged();
    }
}

void ZelvoProfileTransferScreen::setImportPassword(const QString &text)
{
    if (m_importPassword != text) {
        m_importPassword = text;
        emit textsChanged();
    }
}

QString ZelvoProfileTransferScreen::fileRowText() const
{
    return m_chosenFileName ? *m_chosenFileName : Utils::getString("select_file");
}

void ZelvoProfileTransferScreen::setExporting(bool on)
{
    if (m_exporting != on) {
        m_exporting = on;
        emit busyChanged();
    }
}

void ZelvoProfileTransferScreen::setImporting(bool on)
{
    if (m_importing != on) {
        m_importing = on;
        emit busyChanged();
    }
}

void ZelvoProfileTransferScreen::showMessage(const char *titleKey, const QString &text)
{
    if (mounted())
        Elements::showError(this, Utils::getString(titleKey), text);
}

void ZelvoProfileTransferScreen::showExportDialog()
{
    // An import-only screen never opens the export sheet.
    if (mounted() && !m_importOnly)
        showSheet(QStringLiteral("ExportProfileSheetView"), new ProfileTransferSheet(this));
}

void ZelvoProfileTransferScreen::showImportDialog()
{
    if (mounted())
        showSheet(QStringLiteral("ImportProfileSheetView"), new ProfileTransferSheet(this));
}

void ZelvoProfileTransferScreen::showHelp() { Elements::showZelvoProfileTransferHelpDialog(this); }

// ---- Export ----

QCoro::QmlTask ZelvoProfileTransferScreen::pressExport(ProfileTransferSheet *sheet)
{
    return exportFromSheet(QPointer<ProfileTransferSheet>(sheet));
}

QCoro::Task<> ZelvoProfileTransferScreen::exportFromSheet(QPointer<ProfileTransferSheet> sheet)
{
    // The checks run in order, matching first and then length, so a mismatched pair of short
    // passwords reports the mismatch.
    if (m_exporting || !canExport())
        co_return;
    if (m_exportPassword != m_exportPasswordConfirm) {
        showMessage("error", Utils::getString("passwords_do_not_match"));
        co_return;
    }
    if (m_exportPassword.size() < minimumPasswordLength) {
        showMessage("error", Utils::getString("password_must_be_at_least_6_characters"));
        co_return;
    }
    co_await exportProfile(sheet, m_exportPassword);
}

QCoro::Task<> ZelvoProfileTransferScreen::exportProfile(QPointer<ProfileTransferSheet> sheet, QString password)
{
    QPointer<ZelvoProfileTransferScreen> self(this);
    setExporting(true);
    std::optional<QString> profile;
    // A thrown error is only logged; profile stays empty, and the user sees the generic failure
    // below.
    try {
        profile = co_await Utils::generateEncryptedProfileWithPassword(password);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Sealing the profile failed: ") + QString::fromUtf8(e.what()));
    }
    // The screen may be destroyed during the await; after that, no member is touched.
    if (!self)
        co_return;
    if (!profile) {
        showMessage("whoops", Utils::getString("failed_to_generate_encrypted_profile_please_try_again"));
    } else {
        try {
            // Owner-only in the application's private folder, and gone once the dialog is over,
            // whatever it gave.
            Utils::PrivateHandOffFile file(QStringLiteral("zelvo_profile.json"), profile->toUtf8());
            if (!file.ok())
                throw std::runtime_error("the profile file could not be written");
            const bool saved =
                co_await Utils::shareOrSaveOnWindows(file.path(), Utils::getString("save_zelvo_profile"));
            file.remove();
            if (!self)
                co_return;
            if (saved) {
                closeSheet(sheet);
                Elements::showSnackBar(this, Utils::getString("profile_exported_successfully"));
            } else {
                showMessage("whoops", Utils::getString("profile_export_was_not_shared_or_was_cancelled"));
            }
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            // The exception's own text is placed between the failure string and the retry string,
            // separated by single spaces.
            showMessage("whoops", Utils::getString("failed_to_export_profile") + QLatin1Char(' ')
                                      + QString::fromUtf8(e.what()) + QLatin1Char(' ')
                                      + Utils::getString("please_try_again"));
        }
    }
    // The busy flag is cleared on both the failure and the share paths, but not on the early
    // returns taken when the screen is gone.
    setExporting(false);
}

// ---- Import ----

QCoro::QmlTask ZelvoProfileTransferScreen::pickFile() { return chooseFile(); }

QCoro::Task<> ZelvoProfileTransferScreen::chooseFile()
{
    QPointer<ZelvoProfileTransferScreen> self(this);
    const std::optional<QString> path =
        co_await zelvo::desktopServices().chooseOpenFile(Utils::getString("select_file"));
    // A cancelled dialog, which gives no value, or an empty path keeps the earlier choice.
    if (!self || !path || path->isEmpty())
        co_return;
    const QString name = QFileInfo(*path).fileName();
    // The extension check is case-sensitive: "profile.json" passes, while "profile.JSON" is
    // refused.
    if (!name.endsWith(QStringLiteral(".json"), Qt::CaseSensitive)) {
        showMessage("error", Utils::getString("please_select_a_valid_zelvo_profile_file_with_json_extension"));
        co_return;
    }
    m_chosenFileName = name;
    m_chosenFilePath = *path;
    // m_fileChosen decides what importProfile reads, so a chosen file takes precedence over any
    // pasted text.
    m_fileChosen = true;
    emit textsChanged();
}

void ZelvoProfileTransferScreen::forgetFile()
{
    m_chosenFileName.reset();
    m_chosenFilePath.clear();
    m_fileChosen = false;
    emit textsChanged();
}

void ZelvoProfileTransferScreen::pressImport(ProfileTransferSheet *sheet)
{
    if (!mounted() || m_importing || !canImport())
        return;
    QPointer<ZelvoProfileTransferScreen> self(this);
    QPointer<ProfileTransferSheet> sheetRef(sheet);
    // The dialog's confirm callback needs a pointer to the dialog, which exists only after
    // construction, so it reads it through a shared holder filled in just below.
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog(
        [holder] {
            // The dialog closes with true, the value the result handler below tests with toBool.
            if (*holder)
                (*holder)->close(true);
            return nothing();
        },
        Utils::getString("confirmation_required"),
        Utils::getString("are_you_sure_you_want_to_import_this_zelvo_profile_this_operation_will_replace_the_device_"
                         "zelvo_profile_it_can_not_be_undone"),
        Utils::getString("confirm"), Utils::getString("cancel"));
    *holder = dialog;
    ConfirmDialog::show(this, dialog, [self, sheetRef](const QVariant &result) {
        // Only a true result starts the import; any other result starts nothing and leaves the
        // sheet open.
        if (self && result.toBool()) {
            [[maybe_unused]] auto running = self->importConfirmed(sheetRef);
        }
    });
}

QCoro::Task<> ZelvoProfileTransferScreen::importConfirmed(QPointer<ProfileTransferSheet> sheet)
{
    if (m_importing)
        co_return;
    // The length check runs after the confirmation, so a short password is reported only once the
    // user has confirmed.
    if (m_importPassword.size() < minimumPasswordLength) {
        showMessage("error", Utils::getString("please_enter_a_password_minimum_6_characters"));
        co_return;
    }
    QPointer<ZelvoProfileTransferScreen> self(this);
    setImporting(true);
    const bool imported = co_await importProfile(m_importPassword);
    if (!self)
        co_return;
    setImporting(false);
    // The sheet closes whatever the outcome.
    closeSheet(sheet);
    if (!mounted())
        co_return;
    if (imported) {
        Elements::showSnackBar(this, Utils::getString("profile_imported_successfully"));
        // Success swaps this screen's route for the onboarding route; without a route, only the
        // snackbar shows.
        if (route())
            Navigator::instance().replace(route(), OnboardingScreen::makeRoute(false));
        co_return;
    }
    showMessage("whoops", Utils::getString("error_importing_profile_please_try_again_and_verify_the_password"));
}

QCoro::Task<bool> ZelvoProfileTransferScreen::importProfile(QString password)
{
    QString text;
    if (m_fileChosen) {
        QFile file(m_chosenFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            debugLog(QStringLiteral("The profile file cannot be read: ") + file.errorString());
            co_return false;
        }
        text = QString::fromUtf8(file.readAll());
    } else {
        text = m_pastedProfile;
    }
    // An empty file or empty pasted text fails without calling the importer.
    if (text.isEmpty())
        co_return false;
    try {
        co_return co_await Utils::importUserProfile(text, password);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("The profile import failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}
