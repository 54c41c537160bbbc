/*
 * Flattens three lists of country region groups into one list model, with rows in the sections
 * recents, quick_start and standard, in that order. Each row carries a title, the first region's
 * first city as subtitle, a flag URL and the group's regions. Each region's label tells apart data
 * centres in the same city. The built rows go to updateRows, and valueAt turns a row into the
 * values each role shows.
 */
#include "screens/private_server/region_group_list_model.h"

#include "widgets/device_card.h"

#include <QHash>
#include <QVariantMap>

QStringList RegionGroupListModel::regionLabels(const CountryRegionsGroup &group)
{
    // Labels count per city: Paris, Paris, London gives "Paris", "Paris (Data Center 2)",
    // "London"; a null region or one without cities counts under the empty city.
    QStringList labels;
    QHash<QString, int> seen;
    for (const CountryRegionModelPtr &region : group.regions) {
        const QString city = region ? region->cities.value(0) : QString();
        const int n = ++seen[city];
        labels << (n == 1 ? city : city + QStringLiteral(" (Data Center ") + QString::number(n) + QLatin1Char(')'));
    }
    return labels;
}

QString RegionGroupListModel::groupTitle(const QString &country, const QString &isoCode)
{
    return country + QStringLiteral(" - ") + isoCode;
}

void RegionGroupListModel::update(const QList<CountryRegionsGroupPtr> &recents,
                                  const QList<CountryRegionsGroupPtr> &quickStart,
                                  const QList<CountryRegionsGroupPtr> &standard)
{
    std::vector<RegionGroupRow> rows;
    const auto add = [&rows](const QList<CountryRegionsGroupPtr> &groups, const QString &section) {
        for (const CountryRegionsGroupPtr &group : groups) {
            // Null groups and groups without regions get no row.
            if (!group || group->regions.isEmpty())
                continue;
            RegionGroupRow row;
            row.section = section;
            // The key joins the section and the first region's name, so a group listed in both
            // recents and standard gets two distinct keys.
            row.key = section + QLatin1Char('|') + group->regions.first()->regionName;
            row.title = groupTitle(group->country, group->isoCode);
            row.subtitle = group->regions.first()->cities.value(0);
            row.flag = countryFlagUrl(group->isoCode);
            const QStringList labels = regionLabels(*group);
            for (qsizetype i = 0; i < group->regions.size(); ++i)
                row.regions.push_back({group->regions[i]->regionName, labels[i]});
            rows.push_back(std::move(row));
        }
    };
    add(recents, QStringLiteral("recents"));
    add(quickStart, QStringLiteral("quick_start"));
    add(standard, QStringLiteral("standard"));
    updateRows(m_rows, std::move(rows));
}

QVariant RegionGroupListModel::valueAt(std::size_t index, int role) const
{
    const RegionGroupRow &row = m_rows[index];
    switch (role) {
    case SectionRole:
        return row.section;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case FlagRole:
        return row.flag;
    case RegionCountRole:
        return int(row.regions.size());
    case RegionsRole: {
        // The region list is built anew on each read, as maps of regionName and label.
        QVariantList regions;
        for (const RegionChoice &choice : row.regions)
            regions << QVariantMap{{QStringLiteral("regionName"), choice.regionName}, {QStringLiteral("label"), choice.label}};
        return regions;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> RegionGroupListModel::roleNames() const
{
    return {{SectionRole, "section"}, {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {FlagRole, "flag"},       {RegionsRole, "regions"},   {RegionCountRole, "regionCount"}};
}
