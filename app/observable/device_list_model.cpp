/*
 * Turns device records into flat rows and serves them to views by role. DeviceRowContext::current
 * reads the set of devices using an exit node once per refresh, and rowOf builds every row of that
 * refresh against it. update builds rows from a device list, skipping null entries, and passes
 * them on to updateRows; takeRows empties the list with a model reset and hands back the old rows.
 * valueAt and roleNames map each role to one row field, and those names are what QML delegates
 * read.
 */
#include "observable/device_list_model.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/state/user_role.h"
#include "core/state/display_names.h"

DeviceRowContext DeviceRowContext::current()
{
    // Read here once, so all rowOf calls of the same refresh share one set instead of asking for
    // it per device.
    return DeviceRowContext{Utils::devicesUsingAnExitNode()};
}

DeviceRow DeviceRowContext::rowOf(const Device &device) const
{
    DeviceRow row;
    row.key = device.deviceID;
    row.name = Utils::getUserSavedDeviceName(device);
    // A null deviceInfo or a missing optional becomes an empty string, so a row holds no optionals
    // and can be compared with the defaulted ==.
    if (device.deviceInfo) {
        row.deviceName = device.deviceInfo->name.value_or(QString());
        row.model = device.deviceInfo->model.value_or(QString());
    }
    row.nickname = device.nickname.value_or(QString());
    row.address = device.ipDevice.value_or(QString());
    // exitIp is empty both without an exit node and with one whose public IP is unknown;
    // hasExitNode below tells the first case apart.
    if (device.exitNode)
        row.exitIp = device.exitNode->publicIp.value_or(QString());
    row.vmRegion = device.vmRegion.value_or(QString());
    row.isThisDevice = Utils::isThisMyDevice(device);
    row.isServer = device.isVPN;
    row.hasExitNode = device.exitNode != nullptr;
    row.broadcastsAsExitNode = device.broadcastedAsExitNode;
    // A lookup by device id in the set read once by current().
    row.usesExitNode = usingAnExitNode.contains(device.deviceID);
    row.isNetworkAdmin = device.isNetworkAdmin;
    // Case-insensitive substring test: a model "Android Phone" lowers to "android phone", which
    // contains "android", so isMobile is true; with no deviceInfo or no model the text is
    // "unknown", which matches neither.
    const QString model = device.deviceInfo && device.deviceInfo->model ? device.deviceInfo->model->toLower()
                                                                        : QStringLiteral("unknown");
    row.isMobile = model.contains(QLatin1String("ios")) || model.contains(QLatin1String("android"));
    return row;
}

std::vector<DeviceRow> DeviceListModel::takeRows()
{
    // The reset makes views drop every row before the storage goes away, and countChanged follows
    // because the count is now zero; the rows are moved out, not freed, so the caller decides
    // where their memory is released.
    beginResetModel();
    std::vector<DeviceRow> rows = std::exchange(m_rows, {});
    endResetModel();
    emit countChanged();
    return rows;
}

void DeviceListModel::update(const QList<DevicePtr> &devices, const DeviceRowContext &context)
{
    std::vector<DeviceRow> rows;
    // The reserve counts null entries too, so capacity can exceed the rows kept.
    rows.reserve(std::size_t(devices.size()));
    for (const DevicePtr &device : devices)
        if (device)
            rows.push_back(context.rowOf(*device));
    update(std::move(rows));
}

QVariant DeviceListModel::valueAt(std::size_t index, int role) const
{
    // index must be below count(); it is not checked here.
    const DeviceRow &row = m_rows[index];
    switch (role) {
    case DeviceIdRole:
        return row.key;
    case NameRole:
        return row.name;
    case DeviceNameRole:
        return row.deviceName;
    case NicknameRole:
        return row.nickname;
    case ModelRole:
        return row.model;
    case AddressRole:
        return row.address;
    case ExitIpRole:
        return row.exitIp;
    case VmRegionRole:
        return row.vmRegion;
    case IsThisDeviceRole:
        return row.isThisDevice;
    case IsServerRole:
        return row.isServer;
    case HasExitNodeRole:
        return row.hasExitNode;
    case BroadcastsAsExitNodeRole:
        return row.broadcastsAsExitNode;
    case UsesExitNodeRole:
        return row.usesExitNode;
    case IsNetworkAdminRole:
        return row.isNetworkAdmin;
    case IsMobileRole:
        return row.isMobile;
    // Unknown roles give an invalid QVariant.
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{DeviceIdRole, "deviceId"},
            {NameRole, "name"},
            {DeviceNameRole, "deviceName"},
            {NicknameRole, "nickname"},
            {ModelRole, "model"},
            {AddressRole, "address"},
            {ExitIpRole, "exitIp"},
            {VmRegionRole, "vmRegion"},
            {IsThisDeviceRole, "isThisDevice"},
            {IsServerRole, "isServer"},
            {HasExitNodeRole, "hasExitNode"},
            {BroadcastsAsExitNodeRole, "broadcastsAsExitNode"},
            {UsesExitNodeRole, "usesExitNode"},
            {IsNetworkAdminRole, "isNetworkAdmin"},
            {IsMobileRole, "isMobile"}};
}
