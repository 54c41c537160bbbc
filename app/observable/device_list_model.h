#pragma once
// Devices as their cards show them: one row per device id, in the order of the list it mirrors
// (the network's device list, or one hub's device map).

#include "models/device.h"
#include "observable/record_list_model.h"

#include <QSet>
#include <QString>

// What a card reads of a device, worked out once per refresh.
struct DeviceRow {
    QString key; // the device id
    QString name; // the display name: the local nickname, else the device's name or nickname
    QString deviceName;
    QString nickname;
    QString model;
    QString address;
    QString exitIp;
    QString vmRegion;
    bool isThisDevice = false;
    bool isServer = false;
    bool hasExitNode = false;
    bool broadcastsAsExitNode = false;
    bool usesExitNode = false;
    bool isNetworkAdmin = false;
    bool isMobile = false;

    bool operator==(const DeviceRow &) const = default;
};

// What every row of one refresh shares, read from the state once.
struct DeviceRowContext {
    // Devices that some exit node lists among its peers.
    QSet<QString> usingAnExitNode;

    static DeviceRowContext current();
    DeviceRow rowOf(const Device &device) const;
};

class DeviceListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles {
        DeviceIdRole = Qt::UserRole + 1,
        NameRole,
        DeviceNameRole,
        NicknameRole,
        ModelRole,
        AddressRole,
        ExitIpRole,
        VmRegionRole,
        IsThisDeviceRole,
        IsServerRole,
        HasExitNodeRole,
        BroadcastsAsExitNodeRole,
        UsesExitNodeRole,
        IsNetworkAdminRole,
        IsMobileRole,
    };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<DeviceRow> &rows() const { return m_rows; }
    // Rows of the devices in the given order; null entries are skipped.
    void update(const QList<DevicePtr> &devices, const DeviceRowContext &context);
    void update(std::vector<DeviceRow> rows) { updateRows(m_rows, std::move(rows)); }
    // Rows compared with these ahead (SlicedRows::compare); the rest of `rows` is left to free.
    void update(ComparedRows<DeviceRow> &rows) { updateRows(m_rows, rows); }
    // Empties the list (a reset) and hands its rows over, for the caller to free elsewhere.
    std::vector<DeviceRow> takeRows();

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<DeviceRow> m_rows;
};
