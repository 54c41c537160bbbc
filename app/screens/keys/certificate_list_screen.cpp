/*
 * Backs the enrolment-key list screen: it reads the current network's keys from AppState, turns
 * them into card rows for CertificateRowsModel, and runs the key actions that the sheets and
 * dialogs call. fetchCertificates shows a cached list at once and refreshes it through ApiCaller,
 * or waits for the backend when nothing is cached; setKeys is where the rows are rebuilt. Export
 * and removal pass through deviceIdFor first, which checks the key's network and fills in its
 * device id. The coroutines hold a QPointer to the screen and check it after an await, as the
 * screen may be gone by then.
 */
#include "screens/keys/certificate_list_screen.h"

#include "core/base/scheduler.h"
#include "core/events/file_logger.h"
#include "core/network/api_caller.h"
#include "core/operations/certificates.h"
#include "core/operations/enrolment_key_export.h"
#include "core/state/app_state.h"
#include "core/utils/desktop_services.h"
#include "core/utils/private_file.h"
#include "core/utils/text_forms.h"
#include "core/utils/translations.h"
#include "screens/devices/group_selection_screen.h"
#include "screens/keys/certificate_options_sheet.h"
#include "screens/keys/generate_certificate_sheet.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"
#include "widgets/loading_indicator_dialog.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcCertificates, "zelvo.screens.keys")

namespace {

// Only the first occurrence is replaced; a text without the placeholder comes back unchanged.
QString replaceFirst(QString text, const QString &placeholder, const QString &value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

// An already finished task, for callbacks that must return one.
QCoro::Task<> nothing() { co_return; }

// The hand-off file lives until the save dialog and the copy are over.
QCoro::Task<> saveKeyFile(std::shared_ptr<Utils::PrivateHandOffFile> file)
{
    try {
        co_await Utils::shareOrSaveOnWindows(file->path(), Utils::getString("save_trenvik_key"));
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Failed to generate JSON file: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a failed save too, as the exception is caught: the file is removed either way.
    file->remove();
}

// Starts the save without waiting for it; the shared pointer moves into the coroutine, which keeps
// the file until the save ends.
void startSaving(std::shared_ptr<Utils::PrivateHandOffFile> file)
{
    [[maybe_unused]] auto running = saveKeyFile(std::move(file));
}

void startSharing(const QString &text)
{
    [[maybe_unused]] auto running = Utils::shareText(text);
}

} // namespace

// ---- Rows ----

void CertificateRowsModel::update(std::vector<CertificateRow> rows) { updateRows(m_rows, std::move(rows)); }

QVariant CertificateRowsModel::valueAt(std::size_t index, int role) const
{
    // The index must be within the rows; an unknown role gives an empty variant.
    const CertificateRow &row = m_rows[index];
    switch (role) {
    case CertificateIdRole:
        return row.key;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    default:
        return {};
    }
}

QHash<int, QByteArray> CertificateRowsModel::roleNames() const
{
    return {{CertificateIdRole, "certificateId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

// ---- Screen ----

CertificateListScreen::CertificateListScreen() : m_model(new CertificateRowsModel(this)) {}

Route *CertificateListScreen::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Keys"), QStringLiteral("CertificateListScreenView")),
                     new CertificateListScreen());
}

void CertificateListScreen::onMounted()
{
    // Without the loading flag: a cached list shows at once, and only an empty cache turns the
    // spinner on.
    [[maybe_unused]] auto running = fetchCertificates();
}

ZelvoCertificatePtr CertificateListScreen::keyById(const QString &certificateID) const
{
    // Null entries are passed over; an unknown id gives null.
    for (const ZelvoCertificatePtr &key : m_keys)
        if (key && key->certificateID == certificateID)
            return key;
    return nullptr;
}

QString CertificateListScreen::formatTimeDifference(qint64 expireAtMs)
{
    // The difference is in microseconds, hence the divisors with three extra zeros. Example: 90
    // minutes left is 5,400,000 ms, so 5,400,000,000 µs, giving 90 minutes, not under 60, then 1
    // hour with "hours_remaining". A past expiry gives zero or fewer minutes in the minutes text.
    const qint64 difference = (expireAtMs - zelvo::nowMsSinceEpoch()) * 1000;
    const qint64 minutes = difference / 60'000'000;
    // The count goes into the text, in the plural form its language gives that count.
    if (minutes < 60)
        return Utils::getPluralString("minutes_remaining", minutes);
    const qint64 hours = difference / 3'600'000'000;
    if (hours < 24)
        return Utils::getPluralString("hours_remaining", hours);
    const qint64 days = difference / 86'400'000'000;
    if (days < 30)
        return Utils::getPluralString("days_remaining", days);
    if (days < 365) {
        // 45 days, for example, gives one month and "month_remaining"; 364 days gives 12 months.
        const qint64 months = qint64(std::floor(double(days) / 30.0));
        return Utils::getPluralString(months == 1 ? "month_remaining" : "months_remaining", months);
    }
    // 400 days gives one year; 800 days gives two.
    const qint64 years = qint64(std::floor(double(days) / 365.0));
    return Utils::getPluralString(years == 1 ? "year_remaining" : "years_remaining", years);
}

QString CertificateListScreen::certificateDetails(const ZelvoCertificate &key)
{
    QStringList names;
    // Each group id of the key is named from AppState::allGroups; an id with no group there adds
    // no name, and without that list the names stay empty.
    for (const auto &[hubID, _] : key.groupIDs) {
        if (!AppState::allGroups)
            break;
        for (const GroupModelPtr &hub : *AppState::allGroups)
            if (hub && hub->groupID == hubID) {
                names << hub->groupName;
                break;
            }
    }
    QString text = Utils::getString("certificate_details");
    text = replaceFirst(text, QStringLiteral("{expireAt}"), formatTimeDifference(key.expireAt.toLongLong()));
    text = replaceFirst(text, QStringLiteral("{numberDevices}"), QString::number(key.numberOfDevices));
    // Free places are the key's devices less those in use, so 5 and 2 give "3".
    text = replaceFirst(text, QStringLiteral("{availableDevices}"), QString::number(key.numberOfDevices - key.devicesInUse));
    return replaceFirst(text, QStringLiteral("{groupNames}"), names.join(QStringLiteral(", ")));
}

void CertificateListScreen::setShowLoading(bool on)
{
    // Emits only on a change.
    if (m_showLoading == on)
        return;
    m_showLoading = on;
    emit showLoadingChanged();
}

void CertificateListScreen::setKeys(QList<ZelvoCertificatePtr> keys)
{
    // Null keys go first, so the row loop below can read each key, and the rows follow m_keys in
    // order.
    keys.removeAll(nullptr);
    m_keys = std::move(keys);
    std::vector<CertificateRow> rows;
    rows.reserve(std::size_t(m_keys.size()));
    for (const ZelvoCertificatePtr &key : m_keys)
        rows.push_back({key->certificateID, key->friendlyName, certificateDetails(*key)});
    m_model->update(std::move(rows));
}

QCoro::Task<> CertificateListScreen::fetchCertificates(bool showLoading)
{
    QPointer<CertificateListScreen> self(this);
    setShowLoading(showLoading);
    // Only the current network's keys: a cache of another network is never shown.
    const QList<ZelvoCertificatePtr> cached = AppState::currentNetworkCerts();
    if (!cached.isEmpty()) {
        setKeys(cached);
        // The cached cards stay up and the spinner goes off at once; the refresh replaces the rows
        // when the backend answers.
        [[maybe_unused]] auto refreshing = refreshInBackground();
    } else {
        setShowLoading(true);
        co_await ApiCaller::shared().listZelvoCertificates();
        // The screen may be gone once the backend answers: nothing of it is touched then.
        if (!self)
            co_return;
        setKeys(AppState::currentNetworkCerts());
    }
    setShowLoading(false);
}

QCoro::Task<> CertificateListScreen::refreshInBackground()
{
    QPointer<CertificateListScreen> self(this);
    co_await ApiCaller::shared().listZelvoCertificates();
    // The rows are replaced only if the screen still exists after the backend call.
    if (self)
        self->setKeys(AppState::currentNetworkCerts());
}

QCoro::Task<bool> CertificateListScreen::generateCertificate(qint64 expireAtMs, QString friendlyName,
                                                             OrderedMap<bool> hubs, qint64 numberOfDevices)
{
    const ZelvoCertificatePtr key =
        co_await Utils::generateZelvoCertificate(expireAtMs, friendlyName, hubs, numberOfDevices);
    // False when no key could be made; otherwise whatever the save at the backend returns.
    if (!key)
        co_return false;
    co_return co_await ApiCaller::shared().saveZelvoCertificate(key);
}

void CertificateListScreen::clearChosenHubs()
{
    m_chosenHubs.clear();
    m_chosenHubNames.clear();
    emit chosenHubsChanged();
}

void CertificateListScreen::showGenerateCertificate()
{
    if (mounted())
        GenerateCertificateSheet::show(this);
}

void CertificateListScreen::showCertOptions(const QString &certificateID)
{
    // Only a key in the current list opens the options sheet, and only while the screen is
    // mounted.
    if (mounted() && keyById(certificateID))
        CertificateOptionsSheet::show(this, certificateID);
}

void CertificateListScreen::showKeyHelp() { Elements::showTrenvikKeyDescriptionDialog(this); }

void CertificateListScreen::callGroupSelectionScreen()
{
    if (!mounted())
        return;
    QPointer<CertificateListScreen> self(this);
    // The route is known only after push returns, so the callback reads it through this shared
    // holder; it removes the selection page when the holder is set, then stores the result only if
    // the screen is still there.
    auto selection = std::make_shared<QPointer<Route>>();
    QList<GroupModelPtr> hubs = AppState::allGroups ? *AppState::allGroups : QList<GroupModelPtr>();
    auto *screen = GroupSelectionScreen::forEnrolmentKey(
        std::move(hubs), [self, selection](const QList<GroupIDSelectedViewModel> &selected,
                                           const OrderedMap<bool> &membership, bool, const OrderedMap<bool> &) {
            if (*selection)
                Navigator::instance().remove(selection->data());
            if (!self)
                return;
            // The membership map is kept as the selection gave it; names come only from entries
            // with a group model, and the other callback arguments are not used.
            self->m_chosenHubs = membership;
            self->m_chosenHubNames.clear();
            for (const GroupIDSelectedViewModel &hub : selected)
                if (hub.groupModel)
                    self->m_chosenHubNames << hub.groupModel->groupName;
            emit self->chosenHubsChanged();
        });
    *selection = Navigator::instance().push(GroupSelectionScreen::makeRoute(screen));
}

std::optional<QString> CertificateListScreen::deviceIdFor(const ZelvoCertificatePtr &key) const
{
    const std::optional<QString> deviceID = AppState::currentDeviceID();
    if (!key || !deviceID)
        return std::nullopt;
    if (key->networkID != AppState::currentNetworkID()) {
        qCWarning(lcCertificates) << "a key of another network is not handled here";
        return std::nullopt;
    }
    // The key is changed in place: one without a device id takes this device's id, which the
    // caller then uses.
    if (!key->deviceID || key->deviceID->isEmpty())
        key->deviceID = deviceID;
    return deviceID;
}

QCoro::Task<> CertificateListScreen::callExport(ZelvoCertificatePtr key)
{
    const std::optional<QString> deviceID = deviceIdFor(key);
    if (!deviceID)
        co_return;
    try {
        const std::optional<QString> text = Utils::enrolmentKeyFileText(*key, *deviceID);
        if (!text)
            throw std::runtime_error("the key could not be sealed");
        auto file = std::make_shared<Utils::PrivateHandOffFile>(QStringLiteral("key.json"), text->toUtf8());
        if (!file->ok())
            throw std::runtime_error("the key file could not be written");
        // A key with free places, or a screen no longer mounted, is saved straight away; on a
        // mounted screen a full key shows the warning first.
        if (key->devicesInUse < key->numberOfDevices || !mounted()) {
            co_await saveKeyFile(std::move(file));
            co_return;
        }
        // An exhausted key is still exported, after the warning; the file goes with the dialog
        // when it closes otherwise.
        Elements::showError(this, Utils::getString("whoops"), Utils::getString("maximum_devices_export_cli"),
                            [file]() mutable { startSaving(std::move(file)); });
    } catch (const std::exception &e) {
        // Sealing and writing failures alike end in this log line, and no file is offered.
        debugLog(QStringLiteral("Failed to generate JSON file: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> CertificateListScreen::callExportCli(ZelvoCertificatePtr key)
{
    const std::optional<QString> deviceID = deviceIdFor(key);
    if (!deviceID)
        co_return;
    const std::optional<QString> text = Utils::enrolmentKeyFileText(*key, *deviceID);
    if (!text) {
        debugLog(QStringLiteral("Failed to generate the command line: the key could not be sealed"));
        co_return;
    }
    const QString command = Utils::enrolmentCommandLine(*text);
    // A full key on a mounted screen shows the warning and shares the command from the dialog's
    // callback; that path does not copy it to the clipboard.
    if (key->devicesInUse >= key->numberOfDevices && mounted()) {
        Elements::showError(this, Utils::getString("whoops"), Utils::getString("maximum_devices_export_cli"),
                            [command] { startSharing(command); });
        co_return;
    }
    // Otherwise the command goes to the clipboard, a snack bar says so, and then it is shared.
    Utils::copyToClipboard(command);
    Elements::showSnackBar(this, Utils::getString("cli_command_copied_to_clipboard"));
    co_await Utils::shareText(command);
}

void CertificateListScreen::confirmCertificateRemove(ZelvoCertificatePtr key)
{
    if (!mounted() || !key)
        return;
    QPointer<CertificateListScreen> self(this);
    // The dialog is made after its own callback, so the callback reaches it through this holder to
    // close it.
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog(
        [holder, self, key]() {
            if (*holder)
                (*holder)->close(true);
            // Removal waits confirmActionDelayMs after the close and runs only if the screen still
            // exists then.
            zelvo::scheduler().singleShot(confirmActionDelayMs, [self, key] {
                if (self) {
                    [[maybe_unused]] auto running = self->removeCertificate(key);
                }
            });
            return nothing();
        },
        Utils::getString("remove_trenvik_key"),
        replaceFirst(Utils::getString("remove_trenvik_key_confirmation"), QStringLiteral("{certName}"),
                     key->friendlyName),
        Utils::getString("yes_remove_it"), Utils::getString("cancel"));
    *holder = dialog;
    ConfirmDialog::show(this, dialog);
}

QCoro::Task<> CertificateListScreen::removeCertificate(ZelvoCertificatePtr key)
{
    QPointer<CertificateListScreen> self(this);
    LoadingIndicatorDialog::_singleton().show(this, Utils::getString("removing_trenvik_key") + QLatin1Char(' ')
                                                        + key->friendlyName);
    // Stays true when deviceIdFor refuses the key: nothing is sent, no error shows and only the
    // spinner is dismissed.
    bool removed = true;
    if (deviceIdFor(key)) {
        removed = co_await ApiCaller::shared().removeZelvoCertificate(key);
        // While the screen exists, the list is fetched again after the removal, whether or not it
        // succeeded, before the spinner is dismissed.
        if (self)
            co_await self->fetchCertificates();
    }
    LoadingIndicatorDialog::_singleton().dismiss();
    // A key the user believes revoked while it still enrols machines must not go unsaid.
    if (!removed && self && self->mounted())
        Elements::showError(self.data(), Utils::getString("whoops"), Utils::getString("failed_to_remove_trenvik_key"));
}

void CertificateListScreen::openHowToUse()
{
    Utils::openURL(Utils::enrolmentHelpUrl(), zelvo::LaunchMode::inAppBrowserView);
}
