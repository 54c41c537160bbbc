/*
 * Backs the support view of the current network's setup record. The constructor takes the record
 * from the app state, and buildRows turns it into labelled rows, each with a writer into the
 * record or its WireGuard parts, which fields() hands to QML. The file log is read once the screen
 * is mounted and again on each refresh, and it is shared on request. Saving goes through a
 * confirmation dialog whose yes writes every row back, puts the record on the current network,
 * stores it and repeats the handshake; the screen closes only when both the store and the
 * handshake succeed.
 */
#include "screens/settings/dev_connect_edit.h"

#include "core/events/file_logger.h"
#include "core/network/api_caller.h"
#include "core/security/network_records.h"
#include "core/state/app_state.h"
#include "core/utils/desktop_services.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>
#include <memory>

Q_LOGGING_CATEGORY(lcDevConnect, "zelvo.screens.devconnect")

namespace {

using Text = std::optional<QString>;

// Returns a writer bound to the optional field by reference, so the field must outlive it; any
// text, an empty one too, leaves the optional set rather than empty.
std::function<void(const QString &)> into(Text &field)
{
    return [&field](const QString &text) { field = text; };
}

// "Yes" closes the dialog, then saves.
QCoro::Task<> closeThenSave(QPointer<DevConnectEdit> screen, std::shared_ptr<QPointer<ConfirmDialog>> dialog)
{
    // The dialog is reached through the shared holder, which is empty once the dialog is gone, so
    // a closed dialog is skipped; the save still runs while the screen lives.
    if (*dialog)
        (*dialog)->close(true);
    if (screen)
        co_await screen->saveFormConfirmed();
}

} // namespace

DevConnectEdit::DevConnectEdit()
{
    // Without a current network the record stays null: buildRows then makes no rows, hasRecord is
    // false and saving does nothing.
    if (AppState::userCurrentNetwork)
        m_record = AppState::userCurrentNetwork->networkSetupResponse;
    buildRows();
}

Route *DevConnectEdit::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Settings"), QStringLiteral("DevConnectEditView")),
                     new DevConnectEdit());
}

void DevConnectEdit::buildRows()
{
    if (!m_record)
        return;
    // The rows write into the record they were made from, which this screen keeps alive.
    NetworkSetupResponse &r = *m_record;
    m_rows = {
        {QStringLiteral("Device ID"), r.deviceID, false, [&r](const QString &text) { r.deviceID = text; }},
        {QStringLiteral("Error"), r.error.value_or(QString()), false, into(r.error)},
        {QStringLiteral("Network ID"), r.networkID.value_or(QString()), false, into(r.networkID)},
        {QStringLiteral("IPv4"), r.ipDevice.value_or(QString()), false, into(r.ipDevice)},
        {QStringLiteral("IPv6"), r.ipNetwork.value_or(QString()), false, into(r.ipNetwork)},
        {QStringLiteral("Message"), r.msg.value_or(QString()), false, into(r.msg)},
        {QStringLiteral("Owner ID"), r.ownerID.value_or(QString()), false, into(r.ownerID)},
        {QStringLiteral("Prefix IPv6"), r.networkMask.value_or(QString()), false, into(r.networkMask)},
        {QStringLiteral("Name"), r.networkName.value_or(QString()), false, into(r.networkName)},
        {QStringLiteral("edPubKey"), r.edPubKey.value_or(QString()), false, into(r.edPubKey)},
        {QStringLiteral("wgPubKey"), r.wgPubKey.value_or(QString()), false, into(r.wgPubKey)},
    };
    // Rows after the eleven fixed ones exist only when the record has a WireGuard configuration;
    // the interface rows also need an interface.
    if (!r.wgConfig)
        return;
    if (const WgInterfaceModelPtr interface = r.wgConfig->interface) {
        // The private key never reaches the view: only as many dots as it has characters.
        m_rows.push_back({QStringLiteral("WgConfig Interface Private Key"),
                          QString(interface->privateKey.value_or(QString()).size(), QChar(0x2022)), true, {}});
        m_rows.push_back({QStringLiteral("WgConfig Interface Address"), interface->address, false,
                          [interface](const QString &text) { interface->address = text; }});
        // The port is parsed from the trimmed text, and a text that is not a number gives 0: "
        // 51820 " stores 51820, "abc" stores 0.
        m_rows.push_back({QStringLiteral("WgConfig Interface Listen Port"), QString::number(interface->listenPort), false,
                          [interface](const QString &text) { interface->listenPort = text.trimmed().toLongLong(); }});
    }
    // n counts only non-null peers, so peers [a, null, b] are labelled Peer 1 and Peer 2 with no
    // gap.
    int n = 0;
    for (const WgPeerModelPtr &peer : r.wgConfig->peers) {
        if (!peer)
            continue;
        const QString prefix = QStringLiteral("WgConfig Peer ") + QString::number(++n);
        m_rows.push_back({prefix + QStringLiteral(" Public Key"), peer->publicKey, false,
                          [peer](const QString &text) { peer->publicKey = text; }});
        m_rows.push_back({prefix + QStringLiteral(" Endpoint"), peer->endpoint.value_or(QString()), false,
                          [peer](const QString &text) { peer->endpoint = text; }});
        m_rows.push_back({prefix + QStringLiteral(" Allowed IPs"), peer->allowedIPs, false,
                          [peer](const QString &text) { peer->allowedIPs = text; }});
    }
}

// One map per row, in m_rows order; value is the text the row was built with, which is also what
// saveFormConfirmed writes back.
QVariantList DevConnectEdit::fields() const
{
    QVariantList list;
    for (const Row &row : m_rows)
        list.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("value"), row.text},
                                {QStringLiteral("obscured"), row.obscured}});
    return list;
}

void DevConnectEdit::onMounted() { loadLogs(); }

QCoro::Task<> DevConnectEdit::loadLogs()
{
    // The screen may be gone once the read returns, so the result is delivered through self, and
    // only to a screen still mounted.
    QPointer<DevConnectEdit> self(this);
    QString text;
    try {
        text = co_await FileLogger::readLog();
    } catch (const std::exception &e) {
        text = QStringLiteral("Failed to read log file: ") + QString::fromUtf8(e.what());
    }
    if (!self || !self->mounted())
        co_return;
    self->m_logText = text;
    emit self->logTextChanged();
}

QCoro::Task<> DevConnectEdit::shareLogs()
{
    // m_logText is empty only until the first read finishes, with or without success.
    if (!m_logText) {
        Elements::showSnackBar(this, QStringLiteral("No logs to share yet"));
        co_return;
    }
    // The desktop's share puts the text on the clipboard; it has no subject line.
    co_await Utils::shareText(*m_logText);
}

void DevConnectEdit::saveForm()
{
    if (!mounted() || !m_record)
        return;
    QPointer<DevConnectEdit> self(this);
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    // The holder is made empty before the dialog so the callback can capture it, then filled right
    // after, which lets the yes handler close its own dialog.
    auto *dialog = new ConfirmDialog([self, holder] { return closeThenSave(self, holder); },
                                     QStringLiteral("Save and Publish Changes"),
                                     QStringLiteral("Are you sure you want to save the changes? This cannot be undone."),
                                     QStringLiteral("Yes"), QStringLiteral("No"));
    *holder = dialog;
    ConfirmDialog::show(this, dialog);
}

QCoro::Task<> DevConnectEdit::saveFormConfirmed()
{
    if (!m_record)
        co_return;
    // Taken before the awaited handshake, after which this screen may no longer exist.
    QPointer<DevConnectEdit> self(this);
    // Rows without a writer, the obscured private key among them, are skipped.
    for (const Row &row : m_rows)
        if (row.write)
            row.write(row.text);
    const NetworkSetupResponsePtr record = m_record;
    // The record goes into the app state before it is stored, so it is there even if storing
    // fails.
    if (AppState::userCurrentNetwork)
        AppState::userCurrentNetwork->networkSetupResponse = record;
    const bool stored = Utils::saveCurrentNetworkWithNetworkSetupResponse(record);
    if (!stored)
        qCWarning(lcDevConnect) << "Storing the setup record failed";
    // The handshake runs even when storing failed; each failure is logged here and reported to the
    // user below.
    const bool shaken = co_await ApiCaller::shared().processHandShake();
    if (!shaken)
        qCWarning(lcDevConnect) << "The repeated handshake failed";
    if (!self || !self->mounted())
        co_return;
    if (!stored) {
        // The record is not in the store: say so and stay, rather than report a save.
        Elements::showSnackBar(self.data(), QStringLiteral("Saving the Zelvo Network Setup Response failed"));
        co_return;
    }
    if (!shaken) {
        // Stored, but the backend was not told: stay, so that the save can be repeated.
        Elements::showSnackBar(self.data(),
                               QStringLiteral("Zelvo Network Setup Response saved, but the handshake failed: please try again"));
        co_return;
    }
    Elements::showSnackBar(self.data(), QStringLiteral("Zelvo Network Setup Response saved successfully"));
    self->closeRoute();
}
