#pragma once
// The network page's list: every hub's bar followed by the cards of its devices, one flat list
// so the view creates only the rows on screen. Brought to each refresh in place: rows that did
// not change stay, and the scroll position with them.

#include "models/country_region_model.h"
#include "models/group_model.h"
#include "observable/record_list_model.h"
#include "widgets/device_card.h"

#include <QList>
#include <QSet>
#include <qcoro/qcorotask.h>

struct PageRow {
    QString key; // "h|<hub id>" for a hub bar, "d|<hub id>|<device id>" for a card
    bool isHub = false;
    QString hubID;
    QString hubName;
    int deviceCount = 0;
    DeviceCard card;

    bool operator==(const PageRow &) const = default;
};

class PageListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the network page")

public:
    enum Roles { IsHubRole = Qt::UserRole + 1, HubIdRole, HubNameRole, DeviceCountRole, DeviceIdRole, CardRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;
    const std::vector<PageRow> &rows() const { return m_rows; }
    // The row's key ("" past the end) and the row of a key (-1 when none): a view that goes
    // without the list for a while finds its place again by the row it showed.
    Q_INVOKABLE QString keyAt(int row) const;
    Q_INVOKABLE int indexOfKey(const QString &key) const;

    // The hubs in order, each with its devices in the order of its device map; thousands of
    // devices in slices (see SlicedRows), so the rows change a little later.
    void update(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions);
    // The rows, worked out without touching the model (so it may run anywhere).
    static std::vector<PageRow> rowsOf(const QList<GroupModelPtr> &hubs, const QList<CountryRegionModelPtr> &regions,
                                       const QSet<QString> &usingAnExitNode, bool admin);
    void update(std::vector<PageRow> rows);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    class RowsBuilder;
    QCoro::Task<> updateInSlices(quint64 update, RowsBuilder rows);

    SlicedRows m_sliced;
    std::vector<PageRow> m_rows;
};
