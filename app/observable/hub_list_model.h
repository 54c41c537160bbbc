#pragma once
// The network's hubs in the server's order, each with a device list of its own that is kept
// while the hub exists, so a hub's cards change in place like the hub bars.

#include "models/group_model.h"
#include "observable/device_list_model.h"

#include <QHash>

struct HubRow {
    QString key; // the hub id
    QString name;
    int deviceCount = 0;
    DeviceListModel *devices = nullptr;

    bool operator==(const HubRow &) const = default;
};

class HubListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { HubIdRole = Qt::UserRole + 1, NameRole, DeviceCountRole, DevicesRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<HubRow> &rows() const { return m_rows; }
    // The devices of a hub in the order of its device map; null for an unknown hub.
    Q_INVOKABLE DeviceListModel *devicesOf(const QString &hubID) const { return m_devices.value(hubID); }

    void update(const QList<GroupModelPtr> &hubs, const DeviceRowContext &context);
    // The same with each hub's rows worked out already (`rows[i]` those of `hubs[i]`).
    void update(const QList<GroupModelPtr> &hubs, std::vector<std::vector<DeviceRow>> rows);
    // The same with each hub's rows compared ahead with its list (devicesOf); the rest of each
    // is left in `rows` to free.
    void update(const QList<GroupModelPtr> &hubs, std::vector<ComparedRows<DeviceRow>> &rows);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<HubRow> m_rows;
    QHash<QString, DeviceListModel *> m_devices;
};
