#pragma once
// The regions in which a private VPN server can start, in the server's order, one row per
// region name.

#include "models/country_region_model.h"
#include "observable/record_list_model.h"

struct RegionRow {
    QString key; // the region name, sent back when a server starts there
    QString country;
    QString city;
    QString isoCode;

    bool operator==(const RegionRow &) const = default;
};

class RegionListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { RegionNameRole = Qt::UserRole + 1, CountryRole, CityRole, IsoCodeRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<CountryRegionModelPtr> &regions);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<RegionRow> m_rows;
};
