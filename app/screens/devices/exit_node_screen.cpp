/*
 * Backs the exit-node picker page. On mount, updateList gathers from the user's devices those that
 * can serve this page's device. The search text then narrows them into m_shown and the card model.
 * A card tap looks the id up in m_shown and runs useAsExitNode. It asks the backend, refreshes,
 * and shows a snackbar. On success it also closes the route and posts a sync notification.
 */
#include "screens/devices/exit_node_screen.h"

#include "core/events/app_notification_center.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/state/app_state.h"
#include "core/state/display_names.h"
#include "core/state/user_role.h"
#include "core/utils/text_forms.h"
#include "core/utils/translations.h"
#include "screens/devices/device_card_list_model.h"
#include "screens/devices/device_filter.h"
#include "screens/devices/devices_state.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcExitNodeScreen, "zelvo.screens.exitnode")

ExitNodeScreen::ExitNodeScreen(DevicePtr device)
    : m_device(device ? std::move(device) : std::make_shared<Device>()), m_shownModel(new DeviceCardListModel(this))
{
}

// A null device becomes an empty Device in the constructor, so m_device is never null for the
// getters.
Route *ExitNodeScreen::makeRoute(DevicePtr device)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Devices"), QStringLiteral("ExitNodeScreenView")),
                     new ExitNodeScreen(std::move(device)));
}

QString ExitNodeScreen::deviceName() const
{
    // The name its card on the network page shows, so that one device has one name.
    const QString name = Utils::getUserSavedDeviceName(*m_device);
    // An empty saved name falls back to the "unknown" string.
    return name.isEmpty() ? Utils::getString(QStringLiteral("unknown")) : name;
}

QString ExitNodeScreen::deviceAddress() const { return m_device->ipDevice.value_or(QString()); }

bool ExitNodeScreen::isThisDevice() const { return Utils::isThisMyDevice(*m_device); }

void ExitNodeScreen::onMounted()
{
    // Not awaited: the list fills while the page shows.
    [[maybe_unused]] auto running = updateList();
}

void ExitNodeScreen::setBusy(bool busy)
{
    // Emits only on a real change, so repeated setBusy(true) calls produce one signal.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<> ExitNodeScreen::updateList()
{
    // Without the current setup, the list is left as it was and busy is not touched.
    if (!DevicesState::hasCurrentSetup())
        co_return;
    setBusy(true);
    const bool admin = Utils::isNetworkAdmin();
    QList<DevicePtr> candidates;
    if (AppState::userDevices)
        for (const DevicePtr &device : AppState::userDevices->devices) {
            // A device never serves itself.
            if (!device || device->deviceID == m_device->deviceID)
                continue;
            // Admins also get devices flagged exitNode, and everyone gets devices broadcast as
            // exit nodes. For example, for a non-admin, a device with exitNode set but not
            // broadcastedAsExitNode is left out.
            if ((device->exitNode && admin) || device->broadcastedAsExitNode)
                candidates.append(device);
        }
    m_candidates = candidates;
    // The search bar appears once there are six or more candidates. It stays shown even if the
    // list later shrinks.
    if (m_candidates.size() > searchBarThreshold && !m_searchBarShown) {
        m_searchBarShown = true;
        emit searchBarShownChanged();
    }
    applySearch();
    // When the screen is not mounted, busy is left raised.
    if (mounted())
        setBusy(false);
    co_return;
}

void ExitNodeScreen::searchDevices(const QString &text)
{
    // The signal fires only for a new text, but the search is reapplied either way.
    if (m_searchText != text) {
        m_searchText = text;
        emit searchTextChanged();
    }
    applySearch();
}

void ExitNodeScreen::applySearch()
{
    // The model gets the same filtered list, so its rows line up with m_shown. allVMRegions is
    // dereferenced, so it must be set.
    m_shown = DeviceFilter::filter(m_candidates, m_searchText);
    m_shownModel->update(m_shown, *AppState::allVMRegions);
}

QCoro::QmlTask ExitNodeScreen::useAsExitNodeById(const QString &deviceID)
{
    // Only shown devices can be picked. An id filtered out by the search, or unknown, yields the
    // finished task and nothing happens.
    for (const DevicePtr &device : m_shown)
        if (device->deviceID == deviceID)
            return useAsExitNode(device);
    return DevicesState::done();
}

QCoro::Task<> ExitNodeScreen::useAsExitNode(DevicePtr candidate)
{
    // The guard lets each step after an await check whether the screen was destroyed meanwhile.
    QPointer<ExitNodeScreen> self(this);
    setBusy(true);
    if (!candidate || !DevicesState::hasCurrentSetup()) {
        setBusy(false);
        co_return;
    }
    // The name and both ids are copied before any await, so the later steps do not need the
    // candidate or m_device.
    const QString name = Utils::getUserSavedDeviceName(*candidate);
    const QString exitID = candidate->deviceID;
    const QString deviceID = m_device->deviceID;
    bool used = false;
    // One without an address and port could not carry the traffic: the backend is not asked.
    if (!Utils::hasExitEndpoint(*candidate)) {
        qCWarning(lcExitNodeScreen) << "The exit node has no public IP and listen port";
    } else {
        try {
            // A thrown error is logged and counts as a failure, so the user still sees the failure
            // snackbar.
            used = co_await ApiCaller::shared().useExitNode(exitID, deviceID);
        } catch (const std::exception &e) {
            qCWarning(lcExitNodeScreen) << "Using the exit node failed:" << e.what();
        }
    }
    if (!self)
        co_return;
    if (used) {
        // After success, the exit-node display is refreshed and this list is rebuilt. Then, if the
        // page is still shown, it reports, closes itself and asks for a full sync.
        co_await Utils::updateToShowUsingExitNode();
        if (!self)
            co_return;
        co_await self->updateList();
        if (!self)
            co_return;
        if (self->mounted()) {
            Elements::showSnackBar(self.data(), name + QLatin1Char(' ') + Utils::getString(QStringLiteral("is_acting_as_exit_node")));
            self->closeRoute();
            AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
        }
    } else if (self->mounted()) {
        Elements::showSnackBar(self.data(), Utils::getString(QStringLiteral("failed_to_use")) + QLatin1Char(' ') + name
                                                + QLatin1Char(' ') + Utils::getString(QStringLiteral("as_exit_node"))
                                                + QStringLiteral(", ") + Utils::getStringAfterComma("please_try_again"));
    }
    // Both outcomes end here. busy is lowered, then the list is refreshed once more if the screen
    // is still mounted.
    if (!self)
        co_return;
    self->setBusy(false);
    if (self->mounted())
        co_await self->updateList();
}
