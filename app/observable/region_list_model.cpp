/*
 * Turns the state's country regions into rows keyed by region name and answers the view's roles
 * from them; updateRows brings the model to the new list in place.
 */
#include "observable/region_list_model.h"

void RegionListModel::update(const QList<CountryRegionModelPtr> &regions)
{
    std::vector<RegionRow> rows;
    rows.reserve(std::size_t(regions.size()));
    // Null entries are skipped, and the city is the first of the region's cities, or empty when
    // there is none.
    for (const CountryRegionModelPtr &r : regions)
        if (r)
            rows.push_back(RegionRow{r->regionName, r->country, r->cities.value(0), r->isoCode});
    updateRows(m_rows, std::move(rows));
}

QVariant RegionListModel::valueAt(std::size_t index, int role) const
{
    const RegionRow &row = m_rows[index];
    switch (role) {
    case RegionNameRole:
        return row.key;
    case CountryRole:
        return row.country;
    case CityRole:
        return row.city;
    case IsoCodeRole:
        return row.isoCode;
    default:
        return {};
    }
}

QHash<int, QByteArray> RegionListModel::roleNames() const
{
    return {{RegionNameRole, "regionName"}, {CountryRole, "country"}, {CityRole, "city"}, {IsoCodeRole, "isoCode"}};
}
