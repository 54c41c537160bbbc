/*
 * Keeps the current network's devices in a list, narrows them by the search text into the shown
 * list and its card model, and opens a per-device actions sheet and a filter dialog over the
 * search page. updateList copies the devices from the app state and then calls applySearch, as do
 * a new search text and each include switch, so the shown list follows those changes. Removal runs
 * as a coroutine: it calls the removal API, re-lists the groups on success, reloads the list and
 * reports by snack bar, checking a guarded pointer after each await because the page may be gone
 * by then.
 */
#include "screens/devices/search_devices_screen.h"

#include "core/network/api_caller.h"
#include "core/state/app_state.h"
#include "core/state/display_names.h"
#include "core/state/user_role.h"
#include "core/utils/desktop_services.h"
#include "screens/devices/device_card_list_model.h"
#include "screens/devices/device_filter.h"
#include "screens/devices/devices_state.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSearchDevices, "zelvo.screens.search")

namespace {

// An absent address becomes an empty string, so a device without one is labelled as "name ()" in
// the removal messages and copies as nothing.
QString addressOf(const Device &device) { return device.ipDevice.value_or(QString()); }

} // namespace

SearchDevicesScreen::SearchDevicesScreen() : m_shownModel(new DeviceCardListModel(this)) {}

Route *SearchDevicesScreen::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Devices"), QStringLiteral("SearchDevicesScreenView")),
                     new SearchDevicesScreen());
}

void SearchDevicesScreen::onMounted()
{
    // updateList contains no await, so the list is filled before onMounted returns; the returned
    // task is kept only to show its result is not needed.
    [[maybe_unused]] auto running = updateList();
}

void SearchDevicesScreen::setBusy(bool busy)
{
    // Equal values emit nothing, so views only hear real changes.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SearchDevicesScreen::setIncludeUsers(bool on)
{
    if (m_includeUsers == on)
        return;
    m_includeUsers = on;
    emit includeChanged();
    // The shown list is recomputed at once; of the three switches only includeDevices changes what
    // it holds, as applySearch reads no other.
    applySearch();
}

void SearchDevicesScreen::setIncludeDevices(bool on)
{
    if (m_includeDevices == on)
        return;
    m_includeDevices = on;
    emit includeChanged();
    applySearch();
}

void SearchDevicesScreen::setIncludeHubs(bool on)
{
    if (m_includeHubs == on)
        return;
    m_includeHubs = on;
    emit includeChanged();
    applySearch();
}

QCoro::Task<> SearchDevicesScreen::updateList()
{
    // Without a current setup the list stays as it was and busy is not touched.
    if (!DevicesState::hasCurrentSetup())
        co_return;
    // The user's role is refreshed from the network certificate when there is one, before the
    // devices are read.
    if (auto certificate = AppState::userCurrentNetwork->networkSetupResponse->zelvoCertificate())
        AppState::userRole = certificate->role;
    setBusy(true);
    m_devices = AppState::userDevices ? AppState::userDevices->devices : QList<DevicePtr>();
    // Null entries are dropped so the filter and the tap handler can dereference each device.
    m_devices.removeAll(nullptr);
    applySearch();
    if (mounted())
        setBusy(false);
    co_return;
}

void SearchDevicesScreen::searchDevices(const QString &text)
{
    // The signal fires only on a real change, but the filter runs every time, so the same text
    // again still refreshes the shown list.
    if (m_searchText != text) {
        m_searchText = text;
        emit searchTextChanged();
    }
    applySearch();
}

void SearchDevicesScreen::applySearch()
{
    // With devices excluded the shown list is empty whatever the text; the card model receives the
    // VM regions together with the shown devices.
    m_shownDevices = m_includeDevices ? DeviceFilter::filter(m_devices, m_searchText) : QList<DevicePtr>();
    m_shownModel->update(m_shownDevices, *AppState::allVMRegions);
}

void SearchDevicesScreen::onItemTap(const QString &deviceID)
{
    // Taps while a removal or reload is busy, or after unmount, do nothing.
    if (m_busy || !mounted())
        return;
    // Only shown devices are searched, so an id filtered out of view opens nothing; the first
    // match wins.
    for (const DevicePtr &device : m_shownDevices) {
        if (device->deviceID != deviceID)
            continue;
        Route::Options options;
        options.kind = Route::Kind::BottomSheet;
        Navigator::instance().push(new Route(
            viewUrl(QStringLiteral("Zelvomesh.Screens.Devices"), QStringLiteral("SearchDeviceActionsSheetView")),
            new SearchDeviceActionsSheet(this, device), options));
        return;
    }
}

void SearchDevicesScreen::showFilterOptions()
{
    if (!mounted())
        return;
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    Navigator::instance().push(new Route(
        viewUrl(QStringLiteral("Zelvomesh.Screens.Devices"), QStringLiteral("SearchFilterDialogView")),
        new SearchFilterDialog(this), options));
}

void SearchDevicesScreen::copyToClipboard(const QString &text)
{
    Utils::copyToClipboard(text);
    Elements::showSnackBar(this, QStringLiteral("Copied to clipboard"));
}

QCoro::Task<> SearchDevicesScreen::removeDevice(DevicePtr device)
{
    QPointer<SearchDevicesScreen> self(this);
    setBusy(true);
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    // The early exit clears busy again so the page is not left blocking taps.
    if (!device || !network || !network->networkSetupResponse) {
        setBusy(false);
        co_return;
    }
    const QString label = Utils::getUserSavedDeviceName(*device) + QStringLiteral(" (") + addressOf(*device) + QLatin1Char(')');
    const QString deviceID = device->deviceID;
    const NetworkSetupResponsePtr setup = network->networkSetupResponse;
    bool removed = false;
    try {
        // Groups are re-listed only after a confirmed removal; a thrown error leaves removed
        // false, is logged, and ends in the failure message.
        removed = co_await ApiCaller::shared().removeDevice(deviceID, setup);
        if (removed)
            co_await ApiCaller::shared().listGroups();
    } catch (const std::exception &e) {
        qCWarning(lcSearchDevices) << "Removing the device failed:" << e.what();
    }
    if (!self)
        co_return;
    if (removed) {
        co_await self->updateList();
        if (self && self->mounted())
            Elements::showSnackBar(self.data(), label + QStringLiteral(" removed successfully"));
    } else if (self->mounted()) {
        Elements::showSnackBar(self.data(), QStringLiteral("Failed to remove ") + label + QStringLiteral(", please try again."));
    }
    // Checked again because the awaited reload above may outlast the page.
    if (!self)
        co_return;
    self->setBusy(false);
    if (self->mounted())
        co_await self->updateList();
}

// m_canRemove is fixed at construction: a device must exist, must not be this device, and the user
// must be a network admin.
SearchDeviceActionsSheet::SearchDeviceActionsSheet(SearchDevicesScreen *search, DevicePtr device)
    : m_search(search), m_device(std::move(device)),
      m_canRemove(m_device && !Utils::isThisMyDevice(*m_device) && Utils::isNetworkAdmin())
{
}

QString SearchDeviceActionsSheet::deviceName() const
{
    return m_device ? Utils::getUserSavedDeviceName(*m_device) : QString();
}

void SearchDeviceActionsSheet::copyAddress()
{
    if (m_search)
        m_search->copyToClipboard(m_device ? addressOf(*m_device) : QString());
    // Dropped while the first snack bar shows, as every second snack bar is.
    Elements::showSnackBar(this, QStringLiteral("Device address copied to clipboard."));
    // The sheet closes right after copying, on both paths.
    closeRoute();
}

void SearchDeviceActionsSheet::remove()
{
    if (!m_canRemove)
        return;
    // The confirmation callback runs later, so it captures guarded pointers and its own copy of
    // the device rather than this.
    QPointer<SearchDeviceActionsSheet> self(this);
    QPointer<SearchDevicesScreen> search = m_search;
    DevicePtr device = m_device;
    Elements::confirmDialog(
        this,
        [self, search, device] {
            // Removal runs on the search page, which outlives the sheet; the sheet closes at once
            // without waiting for the result.
            if (search)
                [[maybe_unused]] auto running = search->removeDevice(device);
            if (self)
                self->closeRoute();
        },
        QStringLiteral("Are you sure you want to remove '") + deviceName() + QStringLiteral("'?"));
}
