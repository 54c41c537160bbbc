// The network page's list model against the listings it is given: thousands of random steps
// that insert, remove, move and change devices and hubs (moves between hubs, a hub deleted, a
// device added at the top, another network's listing), with updates made in slices interleaved
// with newer listings. After every step that settles, the model's rows and what a view of it
// holds (built from its signals alone) equal the newest listing, row by row.
#include "screens/network_page/page_list_model.h"

#include "support/virtual_scheduler.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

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

// A network's listing as the page gets it: hubs in order, each with its devices in order. Every
// listing is made of new records, as a group listing makes them.
struct Listing {
    struct Hub {
        QString id;
        QString name;
        QStringList devices;
    };
    QList<Hub> hubs;
    QHash<QString, QString> names; // device id -> the name its card shows

    QList<GroupModelPtr> records() const
    {
        QList<GroupModelPtr> out;
        for (const Hub &h : hubs) {
            auto hub = std::make_shared<GroupModel>();
            hub->groupID = h.id;
            hub->groupName = h.name;
            hub->devices.emplace();
            for (const QString &id : h.devices) {
                auto device = std::make_shared<Device>();
                device->deviceID = id;
                device->deviceInfo = std::make_shared<DeviceInfo>();
                device->deviceInfo->name = names.value(id);
                hub->devices->insert(id, device);
            }
            out << hub;
        }
        return out;
    }
};

class RandomListings {
public:
    explicit RandomListings(quint32 seed) : m_random(seed) {}

    Listing network(const QString &prefix)
    {
        Listing listing;
        const int hubs = 1 + pick(6);
        for (int h = 0; h < hubs; ++h)
            listing.hubs << Listing::Hub{prefix + QStringLiteral("hub%1").arg(h), QStringLiteral("Hub %1").arg(h), {}};
        listing.hubs[0].name = QStringLiteral("Main hub");
        // Around the size from which the model works in slices, some above it, some below.
        const int devices = 40 + pick(400);
        for (int d = 0; d < devices; ++d)
            addDevice(listing, prefix, pick(3) == 0 ? 0 : -1);
        return listing;
    }

    // One change of the kinds a refresh brings.
    Listing step(Listing listing)
    {
        switch (pick(12)) {
        case 0: // a device added at the top of the main hub
            addDevice(listing, QStringLiteral("n"), 0);
            break;
        case 1: // a device added anywhere
            addDevice(listing, QStringLiteral("n"), -1);
            break;
        case 2: { // a device removed
            Listing::Hub &hub = anyHub(listing);
            if (!hub.devices.isEmpty())
                hub.devices.removeAt(pick(int(hub.devices.size())));
            break;
        }
        case 3: { // a device moved to another hub
            Listing::Hub &from = anyHub(listing);
            Listing::Hub &to = anyHub(listing);
            if (from.devices.isEmpty() || &from == &to)
                break;
            const QString id = from.devices.takeAt(pick(int(from.devices.size())));
            to.devices.insert(pick(int(to.devices.size()) + 1), id);
            break;
        }
        case 4: { // a device in a second hub too
            Listing::Hub &from = anyHub(listing);
            Listing::Hub &to = anyHub(listing);
            if (!from.devices.isEmpty() && &from != &to) {
                const QString id = from.devices[pick(int(from.devices.size()))];
                if (!to.devices.contains(id))
                    to.devices.insert(pick(int(to.devices.size()) + 1), id);
            }
            break;
        }
        case 5: { // names changed
            for (int i = 0; i < 1 + pick(5); ++i) {
                Listing::Hub &hub = anyHub(listing);
                if (!hub.devices.isEmpty())
                    listing.names[hub.devices[pick(int(hub.devices.size()))]] = QStringLiteral("renamed %1").arg(++m_serial);
            }
            break;
        }
        case 6: // a hub deleted
            if (listing.hubs.size() > 1)
                listing.hubs.removeAt(1 + pick(int(listing.hubs.size()) - 1));
            break;
        case 7: // a hub added
            listing.hubs.insert(pick(int(listing.hubs.size()) + 1),
                                Listing::Hub{QStringLiteral("hubN%1").arg(++m_serial), QStringLiteral("New hub"), {}});
            break;
        case 8: // a hub renamed
            anyHub(listing).name = QStringLiteral("Hub renamed %1").arg(++m_serial);
            break;
        case 9: { // a device moved inside its hub
            Listing::Hub &hub = anyHub(listing);
            if (hub.devices.size() > 1)
                hub.devices.move(pick(int(hub.devices.size())), pick(int(hub.devices.size())));
            break;
        }
        case 10: // hubs in another order
            if (listing.hubs.size() > 1)
                listing.hubs.move(pick(int(listing.hubs.size())), pick(int(listing.hubs.size())));
            break;
        default: // nothing changed
            break;
        }
        return listing;
    }

    int pick(int below) { return below <= 0 ? 0 : int(m_random.bounded(below)); }

private:
    void addDevice(Listing &listing, const QString &prefix, int at)
    {
        const QString id = prefix + QStringLiteral("dev%1").arg(++m_serial);
        listing.names[id] = QStringLiteral("Device %1").arg(m_serial);
        Listing::Hub &hub = at == 0 ? listing.hubs[0] : anyHub(listing);
        hub.devices.insert(at == 0 ? 0 : pick(int(hub.devices.size()) + 1), id);
    }
    Listing::Hub &anyHub(Listing &listing) { return listing.hubs[pick(int(listing.hubs.size()))]; }

    QRandomGenerator m_random;
    int m_serial = 0;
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
