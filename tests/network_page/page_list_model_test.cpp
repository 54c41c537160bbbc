// The network page's list model against the listings it is given: thousands of random steps
// that insert, remove, move and change devices and hubs (moves between hubs, a hub deleted, a
// device added at the top, another network's listing), with updates made in slices interleaved
// with newer listings. After every step that settles, the model's rows and what a view of it
// holds (built from its signals alone) equal the newest listing, row by row.
#include "screens/network_page/page_list_model.h"

#include "random_listings.h"
#include "support/virtual_scheduler.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using zelvo::test::Listing;
using zelvo::test::RandomListings;

// What a view holds of the model: one text per row, kept up to date by the model's signals only.
class ViewOfModel {
public:
    explicit ViewOfModel(PageListModel &model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context, [this](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, text(row));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context, [this](const QModelIndex &, int first, int last) {
            m_rows.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 m_rows[row] = text(row);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] { reread(); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_context, [this] { reread(); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context, [this] { reread(); });
        reread();
    }

    const QStringList &rows() const { return m_rows; }

    static QString text(const PageRow &row)
    {
        if (row.isHub)
            return QStringLiteral("hub %1 %2 (%3)").arg(row.hubID, row.hubName).arg(row.deviceCount);
        return QStringLiteral("  %1 in %2: %3").arg(row.card.deviceID, row.hubID, row.card.title);
    }

private:
    QString text(int row) const
    {
        const QModelIndex at = m_model.index(row);
        if (m_model.data(at, PageListModel::IsHubRole).toBool())
            return QStringLiteral("hub %1 %2 (%3)")
                .arg(m_model.data(at, PageListModel::HubIdRole).toString(), m_model.data(at, PageListModel::HubNameRole).toString())
                .arg(m_model.data(at, PageListModel::DeviceCountRole).toInt());
        const DeviceCard card = m_model.data(at, PageListModel::CardRole).value<DeviceCard>();
        return QStringLiteral("  %1 in %2: %3").arg(m_model.data(at, PageListModel::DeviceIdRole).toString(),
                                                   m_model.data(at, PageListModel::HubIdRole).toString(), card.title);
    }
    void reread()
    {
        m_rows.clear();
        for (int row = 0; row < m_model.rowCount(); ++row)
            m_rows << text(row);
    }

    PageListModel &m_model;
    QObject m_context;
    QStringList m_rows;
};

QStringList textsOf(const std::vector<PageRow> &rows)
{
    QStringList out;
    for (const PageRow &row : rows)
        out << ViewOfModel::text(row);
    return out;
}

TEST(PageListModelAgainstListings, RowsAndTheViewEqualTheNewestListingAfterThousandsOfRandomSteps)
{
    for (const quint32 seed : {1u, 7u, 2026u}) {
        SCOPED_TRACE(seed);
        zelvo::test::VirtualScheduler clock;
        PageListModel model;
        ViewOfModel view(model);
        RandomListings random(seed);
        Listing listing = random.network(QStringLiteral("a"));
        int networks = 0;
        for (int step = 0; step < 1500; ++step) {
            SCOPED_TRACE(step);
            listing = random.pick(150) == 0 ? random.network(QStringLiteral("net%1-").arg(++networks)) : random.step(listing);
            model.update(listing.records(), {});
            // Often a newer listing comes before the slices of this one are all made.
            if (random.pick(3) == 0)
                continue;
            clock.runDue();
            const std::vector<PageRow> expected = PageListModel::rowsOf(listing.records(), {}, {}, false);
            ASSERT_EQ(textsOf(model.rows()), textsOf(expected));
            ASSERT_EQ(view.rows(), textsOf(expected));
        }
    }
}

} // namespace
