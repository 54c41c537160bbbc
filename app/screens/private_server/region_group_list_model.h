#pragma once
// The region list of the private-server screen: one row per country group, in the order shown
// (recents, quick start, standard), each with its section and its regions labelled for the view.

#include "models/country_region_model.h"
#include "observable/record_list_model.h"

#include <QUrl>

struct RegionChoice {
    QString regionName;
    QString label;

    bool operator==(const RegionChoice &) const = default;
};

struct RegionGroupRow {
    QString key; // section and the group's first region name
    QString section; // "recents", "quick_start" or "standard"
    QString title;   // country " - " ISO code
    QString subtitle; // the first city of a one-region group
    QUrl flag;
    std::vector<RegionChoice> regions;

    bool operator==(const RegionGroupRow &) const = default;
};

class RegionGroupListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { SectionRole = Qt::UserRole + 1, TitleRole, SubtitleRole, FlagRole, RegionsRole, RegionCountRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<CountryRegionsGroupPtr> &recents, const QList<CountryRegionsGroupPtr> &quickStart,
                const QList<CountryRegionsGroupPtr> &standard);

    // The labels of a group's regions: the first city, and for a city that is the first city
    // of an earlier region of the group too, " (Data Center n)" with n = 2, 3, ...
    static QStringList regionLabels(const CountryRegionsGroup &group);
    static QString groupTitle(const QString &country, const QString &isoCode);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<RegionGroupRow> m_rows;
};
