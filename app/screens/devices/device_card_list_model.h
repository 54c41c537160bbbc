#pragma once
// The devices a screen lists, as cards: one row per device id with its card, the name this user
// sees for it and its address, updated in place.

#include "models/country_region_model.h"
#include "models/device.h"
#include "observable/record_list_model.h"
#include "widgets/device_card.h"

#include <QList>
#include <QString>

struct DeviceCardRow {
    QString key; // the device id
    DeviceCard card;
    QString name;
    QString address;

    bool operator==(const DeviceCardRow &other) const;
};

class DeviceCardListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { DeviceIdRole = Qt::UserRole + 1, CardRole, NameRole, AddressRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<DeviceCardRow> &rows() const { return m_rows; }
    void update(const QList<DevicePtr> &devices, const QList<CountryRegionModelPtr> &regions);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<DeviceCardRow> m_rows;
};
