#pragma once
// The device search page: the current network's devices by name or address, with copy address
// and remove per device. The users and hubs sections have no content in this system; only the
// devices section lists anything.

#include "models/device.h"
#include "shell/screen_state.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class DeviceCardListModel;

class SearchDevicesScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE searchDevices NOTIFY searchTextChanged)
    Q_PROPERTY(DeviceCardListModel *shownDevices READ shownDevicesModel CONSTANT)
    Q_PROPERTY(bool includeUsers READ includeUsers WRITE setIncludeUsers NOTIFY includeChanged)
    Q_PROPERTY(bool includeDevices READ includeDevices WRITE setIncludeDevices NOTIFY includeChanged)
    Q_PROPERTY(bool includeHubs READ includeHubs WRITE setIncludeHubs NOTIFY includeChanged)

public:
    SearchDevicesScreen();
    static Route *makeRoute();

    bool busy() const { return m_busy; }
    QString searchText() const { return m_searchText; }
    DeviceCardListModel *shownDevicesModel() const { return m_shownModel; }
    const QList<DevicePtr> &devices() const { return m_devices; }
    const QList<DevicePtr> &shownDevices() const { return m_shownDevices; }
    bool includeUsers() const { return m_includeUsers; }
    bool includeDevices() const { return m_includeDevices; }
    bool includeHubs() const { return m_includeHubs; }
    void setIncludeUsers(bool on);
    void setIncludeDevices(bool on);
    void setIncludeHubs(bool on);

    QCoro::Task<> updateList();
    void searchDevices(const QString &text);
    // The device's actions sheet; ignored while busy.
    Q_INVOKABLE void onItemTap(const QString &deviceID);
    Q_INVOKABLE void showFilterOptions();
    void copyToClipboard(const QString &text);
    QCoro::Task<> removeDevice(DevicePtr device);

signals:
    void busyChanged();
    void searchTextChanged();
    void includeChanged();

protected:
    void onMounted() override;

private:
    void setBusy(bool busy);
    void applySearch();

    bool m_busy = false;
    QString m_searchText;
    QList<DevicePtr> m_devices;
    QList<DevicePtr> m_shownDevices;
    bool m_includeUsers = true;
    bool m_includeDevices = true;
    bool m_includeHubs = true;
    DeviceCardListModel *m_shownModel;
};

// The actions on one device of the search: copy its address, remove it (for network admins,
// not this device), cancel.
class SearchDeviceActionsSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(bool canRemove READ canRemove CONSTANT)

public:
    SearchDeviceActionsSheet(SearchDevicesScreen *search, DevicePtr device);

    QString deviceName() const;
    bool canRemove() const { return m_canRemove; }

    Q_INVOKABLE void copyAddress();
    // The removal's confirmation.
    Q_INVOKABLE void remove();
    Q_INVOKABLE void cancel() { closeRoute(); }

private:
    QPointer<SearchDevicesScreen> m_search;
    DevicePtr m_device;
    bool m_canRemove;
};

// Which kinds the search includes.
class SearchFilterDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(SearchDevicesScreen *search READ search CONSTANT)

public:
    explicit SearchFilterDialog(SearchDevicesScreen *search) : m_search(search) {}
    SearchDevicesScreen *search() const { return m_search; }

private:
    QPointer<SearchDevicesScreen> m_search;
};
