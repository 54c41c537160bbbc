/*
 * Runs the join-pass screen. A code arrives from the route, from typed text or from the code
 * sheet, and becomes the current code. The backend validates it, and the reply is kept as pass
 * information, which the remaining count, limit, network name and server list all read. Joining
 * then lists the network's devices on offer, with this device preselected, and redeems the pass
 * for the chosen devices under the current network's id. Every state change goes through setState.
 * The device rows read their selection and selectable state back from the screen. After each
 * await, the async steps stop if the screen was deleted or unmounted.
 */
#include "screens/pairing/orvella_scan_screen.h"

#include "core/base/scheduler.h"
#include "core/network/api_caller.h"
#include "core/state/app_state.h"
#include "core/state/display_names.h"
#include "core/state/user_role.h"
#include "core/utils/pass_code.h"
#include "core/utils/translations.h"
#include "shell/navigator.h"

#include <QMetaEnum>
#include <QPointer>
#include <QSet>

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Pairing");

// Picks the name sent with the redemption: the device info's name, then the nickname, then the id,
// skipping empty strings; the rows show shownName instead.
QString deviceName(const Device &device)
{
    if (device.deviceInfo && device.deviceInfo->name && !device.deviceInfo->name->isEmpty())
        return *device.deviceInfo->name;
    if (device.nickname && !device.nickname->isEmpty())
        return *device.nickname;
    return device.deviceID;
}

// The name the other screens show (a local name, a server's region), else the device's id.
QString shownName(const Device &device)
{
    const QString name = Utils::getUserSavedDeviceName(device);
    return name.isEmpty() ? device.deviceID : name;
}

// Looks up the translated text for a key.
QString text(const QString &key) { return Utils::getString(key); }

// The reply's failure code; none when it has none.
std::optional<std::string> replyError(const Json &reply)
{
    // A null or absent error means success; a non-string error comes back as an empty code, which
    // still counts as a failure and falls to the generic messages.
    if (!reply.is_object() || !reply.contains("error") || reply["error"].is_null())
        return std::nullopt;
    return reply["error"].is_string() ? reply["error"].get<std::string>() : std::string();
}

QString redeemErrorKey(const std::string &error)
{
    // Any other code, the empty one included, gives the generic join failure.
    if (error == "expired" || error == "invalid_code")
        return QStringLiteral("orvella_expired");
    if (error == "server_setup_failed" || error == "device_setup_failed" || error == "redeem_failed")
        return QStringLiteral("orvella_setup_failed");
    return QStringLiteral("orvella_join_failed");
}

QSet<QString> hubsAdministeredBy(const DevicePtr &device)
{
    QSet<QString> hubs;
    // Only the keys of groupAdminIDs count as hub ids and their values are ignored; a null device
    // or a non-object field gives an empty set.
    if (device && device->groupAdminIDs && device->groupAdminIDs->is_object())
        for (const auto &[id, value] : device->groupAdminIDs->items())
            hubs.insert(QString::fromStdString(id));
    return hubs;
}

} // namespace

int OrvellaDeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant OrvellaDeviceListModel::data(const QModelIndex &index, int role) const
{
    // Rows out of range give an empty value.
    if (!index.isValid() || index.row() >= m_devices.size())
        return {};
    const Device &device = *m_devices[index.row()];
    switch (role) {
    case DeviceIdRole:
        return device.deviceID;
    case NameRole:
        return shownName(device);
    case AddressRole:
        return device.ipDevice.value_or(QString());
    case IsThisDeviceRole:
        return OrvellaScanScreen::isThisDevice(device);
    // Selection and selectable state are not stored in the row; they are read from the screen each
    // time.
    case SelectedRole:
        return m_screen.isSelected(device.deviceID);
    case EnabledRole:
        return m_screen.canChange(device.deviceID);
    default:
        return {};
    }
}

QHash<int, QByteArray> OrvellaDeviceListModel::roleNames() const
{
    return {{DeviceIdRole, "deviceID"}, {NameRole, "name"}, {AddressRole, "address"}, {IsThisDeviceRole, "isThisDevice"},
            {SelectedRole, "selected"}, {EnabledRole, "selectable"}};
}

void OrvellaDeviceListModel::setDevices(QList<DevicePtr> devices)
{
    beginResetModel();
    m_devices = std::move(devices);
    endResetModel();
}

void OrvellaDeviceListModel::selectionChanged()
{
    // An empty list is skipped, since index(-1) would be invalid; otherwise all rows refresh just
    // the two roles that depend on the screen's selection and limit.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0), index(int(m_devices.size()) - 1), {SelectedRole, EnabledRole});
}

OrvellaScanScreen::OrvellaScanScreen(std::optional<QString> initialCode) : m_initialCode(std::move(initialCode))
{
    // Opened with a code, the screen goes straight to validating it.
    if (m_initialCode)
        m_state = OrvellaState::validating;
}

Route *OrvellaScanScreen::makeRoute(std::optional<QString> initialCode)
{
    return new Route(viewUrl(kModule, QStringLiteral("OrvellaScanScreenView")), new OrvellaScanScreen(std::move(initialCode)));
}

void OrvellaScanScreen::onMounted()
{
    if (!m_initialCode)
        return;
    m_currentCode = m_initialCode;
    validateCode(*m_initialCode);
}

QString OrvellaScanScreen::stateName() const
{
    // QMetaEnum gives the enumerator's own name, e.g. "selectDevices" for
    // OrvellaState::selectDevices.
    return QString::fromLatin1(QMetaEnum::fromType<OrvellaState>().valueToKey(int(m_state)));
}

void OrvellaScanScreen::setState(OrvellaState state, std::optional<QString> errorText)
{
    // A state set without error text clears the previous text; each call emits stateChanged, which
    // also makes views read hasNetwork and stateName again.
    m_state = state;
    m_errorText = std::move(errorText);
    emit stateChanged();
}

void OrvellaScanScreen::setSelection(QStringList selection)
{
    m_selected = std::move(selection);
    m_devices.selectionChanged();
    emit selectionChanged();
}

void OrvellaScanScreen::setManualCode(const QString &text)
{
    // Equal text returns early, so a QML binding writing the value back emits nothing.
    if (text == m_manualCode)
        return;
    m_manualCode = text;
    emit manualCodeChanged();
}

double OrvellaScanScreen::remaining() const
{
    // A missing pass, a missing field or a non-number gives 0, which makes goToDeviceSelection
    // refuse to go on.
    if (!m_passInformation || !(*m_passInformation).contains("remaining") || !(*m_passInformation)["remaining"].is_number())
        return 0;
    return (*m_passInformation)["remaining"].get<double>();
}

double OrvellaScanScreen::maxDevices() const
{
    if (!m_passInformation || !(*m_passInformation).contains("maxDevices") || !(*m_passInformation)["maxDevices"].is_number())
        return 0;
    return (*m_passInformation)["maxDevices"].get<double>();
}

int OrvellaScanScreen::selectionLimit() const
{
    // Without pass information the limit is 1; a number is truncated, e.g. 2.7 gives 2.
    if (!m_passInformation || !(*m_passInformation).contains("remaining") || !(*m_passInformation)["remaining"].is_number())
        return 1;
    return int((*m_passInformation)["remaining"].get<double>());
}

QString OrvellaScanScreen::adminNetworkName() const
{
    if (!m_passInformation || !(*m_passInformation).contains("adminNetworkName")
        || !(*m_passInformation)["adminNetworkName"].is_string())
        return {};
    return QString::fromStdString((*m_passInformation)["adminNetworkName"].get<std::string>());
}

QVariantList OrvellaScanScreen::hubDevices() const
{
    QVariantList rows;
    if (!m_passInformation || !(*m_passInformation).contains("hubDevices") || !(*m_passInformation)["hubDevices"].is_object())
        return rows;
    // One row per key of hubDevices, in the Json object's iteration order; an entry without a
    // string deviceName shows its id as name.
    for (const auto &[id, entry] : (*m_passInformation)["hubDevices"].items()) {
        QString name = QString::fromStdString(id);
        if (entry.is_object() && entry.contains("deviceName") && entry["deviceName"].is_string())
            name = QString::fromStdString(entry["deviceName"].get<std::string>());
        rows.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(id)}, {QStringLiteral("name"), name}});
    }
    return rows;
}

bool OrvellaScanScreen::isThisDevice(const Device &device)
{
    return AppState::thisDevice && device.deviceID == AppState::thisDevice->deviceID;
}

bool OrvellaScanScreen::canChange(const QString &deviceID) const
{
    // Example: with a limit of 2 and A and B selected, A and B stay enabled so they can be
    // deselected, while C is disabled.
    return isSelected(deviceID) || selectedCount() < selectionLimit();
}

QList<DevicePtr> OrvellaScanScreen::getSelectableDevices() const
{
    const QList<DevicePtr> all = AppState::userDevices ? AppState::userDevices->devices : QList<DevicePtr>();
    // A network admin is offered every listed device.
    if (Utils::isNetworkAdmin())
        return all;
    DevicePtr mine;
    for (const DevicePtr &device : all)
        if (device && Utils::isThisMyDevice(*device))
            mine = device;
    // This device's own record carries no hub rights; its record in the listing does.
    QSet<QString> hubs = hubsAdministeredBy(AppState::thisDevice);
    // Hub rights from the listing's record of this device are merged in; mine stays null when no
    // listed device is this one, which adds no hubs.
    if (AppState::thisDevice)
        hubs.unite(hubsAdministeredBy(mine));
    QList<DevicePtr> offered;
    for (const DevicePtr &device : all) {
        if (!device)
            continue;
        bool offer = false;
        // With no administered hubs, only this user's own devices are offered; otherwise a device
        // is offered when any key of its groupIDs is such a hub, e.g. hubs {h1} offer a device in
        // {h1, h2} but not one without groupIDs.
        if (hubs.isEmpty()) {
            offer = Utils::isThisMyDevice(*device);
        } else if (device->groupIDs) {
            for (const QString &hub : device->groupIDs->keys())
                offer = offer || hubs.contains(hub);
        }
        if (offer)
            offered.append(device);
    }
    return offered;
}

std::optional<QString> OrvellaScanScreen::extractCodeFromUrl(const QString &text) { return PassCode::fromText(text); }

QCoro::Task<> OrvellaScanScreen::validateCode(QString code)
{
    // The QPointer lets the code after the await tell whether the screen was deleted meanwhile; a
    // reply arriving after deletion or unmount is dropped.
    QPointer<OrvellaScanScreen> self(this);
    if (mounted())
        setState(OrvellaState::validating);
    const std::optional<Json> reply = co_await ApiCaller::shared().validateOrvellaPass(code);
    if (!self || !self->mounted())
        co_return;
    // No reply, or one that is not an object, is shown as an invalid code.
    if (!reply || !reply->is_object()) {
        self->setState(OrvellaState::error, text(QStringLiteral("orvella_invalid_qr")));
        co_return;
    }
    if (const std::optional<std::string> error = replyError(*reply)) {
        // "expired" and "fully_redeemed" read as a used-up pass; every other failure code reads as
        // invalid.
        const bool spent = *error == "expired" || *error == "fully_redeemed";
        self->setState(OrvellaState::error, text(spent ? QStringLiteral("orvella_expired") : QStringLiteral("orvella_invalid_qr")));
        co_return;
    }
    // The whole reply becomes the pass information; the rows refresh too, since their selectable
    // state follows the new limit.
    self->m_passInformation = reply;
    emit self->passChanged();
    self->m_devices.selectionChanged();
    self->setState(OrvellaState::valid);
}

bool OrvellaScanScreen::hasNetwork() { return AppState::currentNetworkID().has_value(); }

QCoro::Task<> OrvellaScanScreen::goToDeviceSelection()
{
    QPointer<OrvellaScanScreen> self(this);
    // Without a network no device could use the pass.
    if (m_state != OrvellaState::valid || remaining() <= 0 || !hasNetwork())
        co_return;
    // The device list is fetched only when none is loaded; a loaded one is used as it is.
    if (!AppState::userDevices || AppState::userDevices->devices.isEmpty())
        co_await ApiCaller::shared().listGroups();
    // Checked again because the state may have left valid during the fetch.
    if (!self || !self->mounted() || self->m_state != OrvellaState::valid)
        co_return;
    // The earlier selection is kept, and this device (else the list's first device) is added when
    // missing, so the list opens with it selected.
    QStringList selection = self->m_selected;
    QString preselected;
    if (AppState::thisDevice)
        preselected = AppState::thisDevice->deviceID;
    else if (AppState::userDevices && !AppState::userDevices->devices.isEmpty() && AppState::userDevices->devices.first())
        preselected = AppState::userDevices->devices.first()->deviceID;
    if (!preselected.isEmpty() && !selection.contains(preselected))
        selection.append(preselected);
    // Rows are set before the selection, so the selection refresh reaches the new rows.
    self->m_devices.setDevices(self->getSelectableDevices());
    self->setSelection(selection);
    self->setState(OrvellaState::selectDevices);
}

void OrvellaScanScreen::toggleDevice(const QString &deviceID)
{
    if (m_state != OrvellaState::selectDevices || !canChange(deviceID))
        return;
    QStringList selection = m_selected;
    // removeOne reports whether the id was selected: a selected id is removed, any other is
    // appended; canChange above lets an addition through only below the limit.
    if (!selection.removeOne(deviceID))
        selection.append(deviceID);
    setSelection(selection);
}

void OrvellaScanScreen::backToPass()
{
    // Clearing the selection makes the next device selection start from the preselection again.
    setSelection({});
    setState(OrvellaState::valid);
}

QCoro::Task<> OrvellaScanScreen::joinNetwork()
{
    QPointer<OrvellaScanScreen> self(this);
    // One redemption at a time: a second tap while it runs does nothing.
    if (m_state != OrvellaState::selectDevices || !m_currentCode || m_selected.isEmpty())
        co_return;
    const std::optional<QString> networkID = AppState::currentNetworkID();
    if (!networkID) {
        setState(OrvellaState::error, QStringLiteral("No active network"));
        co_return;
    }
    if (mounted())
        setState(OrvellaState::joining);
    // Only selected ids found in the loaded device list are sent, in that list's order, each with
    // the name deviceName picks.
    Json devices = Json::array();
    if (AppState::userDevices)
        for (const DevicePtr &device : AppState::userDevices->devices)
            if (device && m_selected.contains(device->deviceID))
                devices.push_back(Json{{"deviceID", device->deviceID.toStdString()}, {"deviceName", deviceName(*device).toStdString()}});
    const QString code = *m_currentCode;
    const std::optional<Json> reply = co_await ApiCaller::shared().redeemOrvellaPass(code, std::move(devices), *networkID);
    if (!self || !self->mounted())
        co_return;
    if (!reply || !reply->is_object()) {
        self->setState(OrvellaState::error, text(QStringLiteral("orvella_join_failed")));
        co_return;
    }
    if (const std::optional<std::string> error = replyError(*reply)) {
        // redeemErrorKey turns the failure code into the shown text.
        self->setState(OrvellaState::error, text(redeemErrorKey(*error)));
        co_return;
    }
    self->setState(OrvellaState::success);
    // Success stays on screen for successCloseMs, 2000 ms; the page then closes if it is still
    // mounted.
    co_await zelvo::sleep(successCloseMs);
    if (self && self->mounted())
        self->closeRoute();
}

void OrvellaScanScreen::resetToScan()
{
    if (!mounted())
        return;
    // Pass and code are dropped and the field emptied; passChanged then shows the defaults,
    // remaining 0 and limit 1.
    m_passInformation.reset();
    m_currentCode.reset();
    setManualCode(QString());
    emit passChanged();
    setState(OrvellaState::scanning);
}

void OrvellaScanScreen::showCodeInputSheet()
{
    if (!mounted())
        return;
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    // The sheet holds this screen as its owner, while the typed text lives in the screen's
    // manualCode.
    Navigator::instance().push(new Route(viewUrl(kModule, QStringLiteral("OrvellaCodeSheetView")), new OrvellaCodeSheet(this), options));
}

void OrvellaScanScreen::submitManualCode()
{
    const QString trimmed = m_manualCode.trimmed();
    if (trimmed.isEmpty() || !mounted())
        return;
    // A text that extractCodeFromUrl reads gives its code; any other text is sent trimmed, as it
    // is, and validation decides.
    const QString code = extractCodeFromUrl(trimmed).value_or(trimmed);
    // The code becomes current before validation, so joinNetwork later redeems the same code.
    m_currentCode = code;
    validateCode(code);
}

void OrvellaCodeSheet::confirm()
{
    // The owner goes into a local QPointer before the route closes, so the submit does not read
    // the sheet's member afterwards and is skipped if the screen is gone.
    const QPointer<OrvellaScanScreen> owner = m_owner;
    closeRoute();
    if (owner)
        owner->submitManualCode();
}
