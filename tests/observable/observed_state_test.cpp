// The observable areas over the process-wide state: rows change in place by key, and a refresh
// that finds nothing new emits nothing.
#include "core/base/scheduler.h"
#include "core/state/app_state.h"
#include "core/events/app_notification_center.h"
#include "observable/current_network.h"
#include "observable/network_devices.h"
#include "observable/notifications_state.h"
#include "observable/observed_state.h"
#include "support/virtual_scheduler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The row signals of one model, as "+first:last" (inserted), "-first:last" (removed),
// "~first:last" (changed), "reset", "moved" and "layout".
class RowSignals {
public:
    // Records six model signals in the order they arrive, so a test can read each kind back.
    explicit RowSignals(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged), reset(model, &QAbstractItemModel::modelReset),
          moved(model, &QAbstractItemModel::rowsMoved), layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    // Lists removals first, then insertions, then changes, then counts of resets, moves and layout
    // changes; the log is grouped by kind, not by time. Arguments 1 and 2 of rowsInserted and
    // rowsRemoved are the first and last rows; the first two arguments of dataChanged are its
    // corner indexes. All spies are cleared, so each call reports only what came since the last
    // one.
    QStringList take()
    {
        QStringList log;
        for (const auto &args : std::as_const(removed))
            log << QStringLiteral("-%1:%2").arg(args[1].toInt()).arg(args[2].toInt());
        for (const auto &args : std::as_const(inserted))
            log << QStringLiteral("+%1:%2").arg(args[1].toInt()).arg(args[2].toInt());
        for (const auto &args : std::as_const(changed))
            log << QStringLiteral("~%1:%2").arg(args[0].toModelIndex().row()).arg(args[1].toModelIndex().row());
        for (int i = 0; i < reset.count(); ++i)
            log << QStringLiteral("reset");
        for (int i = 0; i < moved.count(); ++i)
            log << QStringLiteral("moved");
        for (int i = 0; i < layout.count(); ++i)
            log << QStringLiteral("layout");
        for (QSignalSpy *spy : {&inserted, &removed, &changed, &reset, &moved, &layout})
            spy->clear();
        return log;
    }

private:
    QSignalSpy inserted, removed, changed, reset, moved, layout;
};

// A device record with a name derived from its id, a fixed model and the given address.
DevicePtr device(const QString &id, const QString &address)
{
    auto d = std::make_shared<Device>();
    d->deviceID = id;
    d->deviceInfo = std::make_shared<DeviceInfo>();
    d->deviceInfo->name = QStringLiteral("Device ") + id;
    d->deviceInfo->model = QStringLiteral("windows");
    d->ipDevice = address;
    return d;
}

QString address(int i) { return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1); }

// A network of hubs with their devices as a group listing leaves it: every refresh of the
// listing makes new records, even when nothing changed on the server.
struct Listing {
    // hub id -> device ids, in order
    std::vector<std::pair<QString, QStringList>> hubs;
    QHash<QString, QString> addresses;

    // Builds new shared records on every call, so a refresh with nothing changed still sees
    // different pointers. A device listed in several hubs enters the flat list only once, at its
    // first hub's position. Both AppState fields are replaced together.
    void apply() const
    {
        auto groups = std::make_shared<GroupList>();
        auto list = std::make_shared<DeviceList>();
        QSet<QString> seen;
        for (const auto &[hubID, ids] : hubs) {
            auto hub = std::make_shared<GroupModel>();
            hub->groupID = hubID;
            hub->groupName = QStringLiteral("Hub ") + hubID;
            // Gives the hub an empty device map before it is filled.
            hub->devices.emplace();
            for (const QString &id : ids) {
                DevicePtr d = device(id, addresses.value(id));
                hub->devices->insert(id, d);
                if (!seen.contains(id)) {
                    seen.insert(id);
                    list->devices.append(d);
                }
            }
            groups->append(hub);
        }
        AppState::allGroups = groups;
        AppState::userDevices = list;
    }
};

// Numbers devices consecutively across hubs: with 100 per hub, hub h holds d(100h) to d(100h+99),
// so d712 is row 12 of h7 and row 712 of the whole network.
Listing bigNetwork(int hubs, int perHub)
{
    Listing listing;
    for (int h = 0; h < hubs; ++h) {
        QStringList ids;
        for (int i = 0; i < perHub; ++i) {
            const int n = h * perHub + i;
            ids << QStringLiteral("d%1").arg(n);
            listing.addresses.insert(ids.last(), address(n));
        }
        listing.hubs.emplace_back(QStringLiteral("h%1").arg(h), ids);
    }
    return listing;
}

// A current network whose own device id and the device id of its setup response are both d0, with
// address 10.0.0.1.
ZelvoNetworkModelPtr network(const QString &name)
{
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = QStringLiteral("net-1");
    n->deviceID = QStringLiteral("d0");
    n->friendlyName = name;
    n->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
    n->networkSetupResponse->deviceID = QStringLiteral("d0");
    n->networkSetupResponse->ipDevice = QStringLiteral("10.0.0.1");
    return n;
}

class ObservedStateTest : public ::testing::Test {
protected:
    // Clears AppState and refreshes, so the shared observable models start empty in each test;
    // notifications are cleared as a separate step.
    void SetUp() override
    {
        AppState::resetAllFields();
        AppState::userNotifications.clear();
        ObservedState::instance().refresh();
    }
    void TearDown() override
    {
        AppState::resetAllFields();
        ObservedState::instance().refresh();
    }
    // Posts the notification, then runs whatever the virtual clock has due, so any refresh it
    // schedules has finished before the test checks signals.
    void post(const char *name)
    {
        AppNotificationCenter::post(QString::fromLatin1(name));
        clock.runDue();
    }

    zelvo::test::VirtualScheduler clock;
};

} // namespace

// Each case goes from one device list to another; the expected signals are the smallest set of
// removals, insertions and changes by key. For "abcd" to "bC", d is removed, then a (the later row
// first, so the earlier index stays valid), and c, now at row 1 with a new address, changes in
// place.
TEST_F(ObservedStateTest, RowsFollowTheListByKeyWithTheFewestSignals)
{
    struct Case {
        const char *before;
        const char *after;
        QStringList signals_;
    };
    // Each letter is a device id; an upper-case letter is that device with a new address.
    const Case cases[] = {
        {"abc", "abc", {}},
        {"abc", "abxc", {"+2:2"}},
        {"abcd", "ad", {"-1:2"}},
        {"abcd", "bC", {"-3:3", "-0:0", "~1:1"}},
        {"abc", "acb", {"-2:2", "+1:1"}},
        {"abc", "", {"-0:2"}},
        {"", "ab", {"+0:1"}},
        {"ab", "xaybz", {"+0:0", "+2:2", "+4:4"}},
        {"abcde", "AbCDe", {"~0:0", "~2:3"}},
    };
    const auto rows = [](const char *keys) {
        Listing listing;
        QStringList ids;
        for (const char *k = keys; *k; ++k) {
            const QString id = QString(QChar::fromLatin1(*k)).toLower();
            ids << id;
            listing.addresses.insert(id, QChar::isUpper(*k) ? QStringLiteral("10.9.9.9") : QStringLiteral("10.0.0.1"));
        }
        listing.hubs.emplace_back(QStringLiteral("h"), ids);
        return listing;
    };
    // The same model object is reused for every case; the spy is made only after the "before" list
    // has been applied, so it sees just the transition.
    DeviceListModel *devices = NetworkDevices::instance().devices();
    for (const Case &c : cases) {
        rows(c.before).apply();
        ObservedState::instance().refresh();
        RowSignals spy(devices);
        rows(c.after).apply();
        ObservedState::instance().refresh();
        EXPECT_EQ(spy.take(), c.signals_) << c.before << " -> " << c.after;
        QStringList shown;
        for (int i = 0; i < devices->rowCount(); ++i)
            shown << devices->data(devices->index(i), DeviceListModel::DeviceIdRole).toString()
                         + devices->data(devices->index(i), DeviceListModel::AddressRole).toString();
        // Rows must match AppState's flat list in order and address, not only in number.
        QStringList wanted;
        for (const DevicePtr &d : AppState::userDevices->devices)
            wanted << d->deviceID + *d->ipDevice;
        EXPECT_EQ(shown, wanted) << c.before << " -> " << c.after;
    }
}

TEST_F(ObservedStateTest, ALargeNetworkRefreshesInPlaceAndUnchangedEmitsNothing)
{
    Listing listing = bigNetwork(50, 100);
    listing.apply();
    // The first load goes through groupListWasUpdated; later refreshes go through syncAll.
    post(AppNotificationName::groupListWasUpdated);
    NetworkDevices &network = NetworkDevices::instance();
    ASSERT_EQ(network.devices()->rowCount(), 5000);
    ASSERT_EQ(network.hubs()->rowCount(), 50);
    DeviceListModel *hub7 = network.devicesOfHub(QStringLiteral("h7"));
    DeviceListModel *hub8 = network.devicesOfHub(QStringLiteral("h8"));
    ASSERT_TRUE(hub7 && hub8);
    RowSignals all(network.devices()), hubs(network.hubs()), inHub7(hub7), inHub8(hub8);
    QSignalSpy known(&network, &NetworkDevices::knownChanged), count(network.devices(), &RecordListModel::countChanged);

    // The time of an unchanged refresh is printed at the end as a figure and is not asserted.
    QElapsedTimer timer;
    timer.start();
    listing.apply();
    post(AppNotificationName::syncAll);
    const qint64 unchangedMs = timer.elapsed();
    // Rebuilding identical records must emit no row, count or known signal in any of the four
    // models.
    for (RowSignals *spy : {&all, &hubs, &inHub7, &inHub8})
        EXPECT_EQ(spy->take(), QStringList());
    EXPECT_EQ(known.count() + count.count(), 0);

    // Device 712 is the 13th of hub 7 and the 713th of the network.
    listing.addresses[QStringLiteral("d712")] = QStringLiteral("10.8.8.8");
    listing.apply();
    post(AppNotificationName::syncAll);
    // One new address gives one dataChanged, at row 712 of the network and row 12 of hub 7; other
    // models stay silent.
    EXPECT_EQ(all.take(), QStringList{"~712:712"});
    EXPECT_EQ(inHub7.take(), QStringList{"~12:12"});
    EXPECT_EQ(hubs.take(), QStringList());
    EXPECT_EQ(inHub8.take(), QStringList());
    EXPECT_EQ(hub7->data(hub7->index(12), DeviceListModel::AddressRole).toString(), QStringLiteral("10.8.8.8"));

    // After removing row 12, hub 7 holds 99 devices and "new" goes in at row 40, which is network
    // row 700 + 40 = 740.
    listing.hubs[7].second.removeAt(12);
    listing.hubs[7].second.insert(40, QStringLiteral("new"));
    listing.apply();
    post(AppNotificationName::syncAll);
    EXPECT_EQ(all.take(), (QStringList{"-712:712", "+740:740"}));
    EXPECT_EQ(inHub7.take(), (QStringList{"-12:12", "+40:40"}));
    EXPECT_EQ(hubs.take(), QStringList());
    EXPECT_EQ(inHub8.take(), QStringList());
    // The hub keeps the same model object across the change rather than getting a new one.
    EXPECT_EQ(network.devicesOfHub(QStringLiteral("h7")), hub7);

    listing.hubs.erase(listing.hubs.begin() + 8);
    listing.apply();
    post(AppNotificationName::syncAll);
    // Dropping hub 8 removes its hub row and its 100 devices, network rows 800 to 899, in one
    // range.
    EXPECT_EQ(hubs.take(), QStringList{"-8:8"});
    EXPECT_EQ(all.take(), QStringList{"-800:899"});
    EXPECT_EQ(network.devicesOfHub(QStringLiteral("h8")), nullptr);
    std::cout << "[ figures  ] unchanged refresh of 5000 devices in 50 hubs: " << unchangedMs << " ms\n";
}

TEST_F(ObservedStateTest, ALargeNetworkIsWorkedOutInSlicesAndTheNewestRefreshWins)
{
    NetworkDevices &network = NetworkDevices::instance();
    QSignalSpy refreshed(&network, &NetworkDevices::refreshed);
    Listing listing = bigNetwork(10, 100);
    listing.apply();
    // Starts a refresh directly on NetworkDevices, without posting a notification.
    network.refresh();
    // Nothing yet: the rows are made a slice at a time, the event loop free in between.
    EXPECT_EQ(network.devices()->rowCount(), 0);
    bool ranBetweenSlices = false;
    // The posted task records whether the rows were still empty when it ran, showing that other
    // work ran before any rows were made.
    zelvo::scheduler().post([&] { ranBetweenSlices = network.devices()->rowCount() == 0; });

    // A change while the first refresh is under way: only the newer one comes through.
    listing.addresses[QStringLiteral("d5")] = QStringLiteral("10.9.9.9");
    listing.apply();
    // A second refresh before any slice has run; the assertions below require that only its result
    // arrives.
    network.refresh();
    RowSignals all(network.devices());
    clock.runDue();
    EXPECT_TRUE(ranBetweenSlices);
    // One refreshed signal and one insertion of all 1000 rows, with d5 (row 5, in hub h0) carrying
    // its newer address.
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(all.take(), QStringList{"+0:999"});
    EXPECT_EQ(network.devices()->data(network.devices()->index(5), DeviceListModel::AddressRole).toString(),
              QStringLiteral("10.9.9.9"));
    EXPECT_EQ(network.devicesOfHub(QStringLiteral("h0"))->rowCount(), 100);
}

TEST_F(ObservedStateTest, AreasSignalOnlyWhatChanged)
{
    AppState::setUserCurrentNetwork(network(QStringLiteral("Home")));
    AppState::userNotifications = {std::make_shared<NotificationModel>()};
    AppState::userNotifications[0]->notificationID = QStringLiteral("n1");
    AppState::userNotifications[0]->status = NotificationStatus::unread;
    // Loads the current network and the unread count before the spies are made.
    post(AppNotificationName::currentNetworkWasChanged);
    CurrentNetwork &current = CurrentNetwork::instance();
    EXPECT_EQ(current.name(), QStringLiteral("Home"));
    EXPECT_EQ(current.deviceAddress(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(current.role(), QStringLiteral("device"));
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 1);

    QSignalSpy network(&current, &CurrentNetwork::networkChanged), name(&current, &CurrentNetwork::nameChanged),
        role(&current, &CurrentNetwork::roleChanged), setup(&current, &CurrentNetwork::setupChanged),
        unread(&NotificationsState::instance(), &NotificationsState::unreadCountChanged);
    RowSignals notifications(NotificationsState::instance().notifications());
    const auto counts = [&] {
        return QList<int>{int(network.count()), int(name.count()), int(role.count()), int(setup.count()),
                          int(unread.count())};
    };

    // A syncAll with nothing changed must emit none of the five signals.
    post(AppNotificationName::syncAll);
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0, 0, 0}));

    // The record is changed in place, then its notification posted; only the name signal fires.
    AppState::userCurrentNetwork->friendlyName = QStringLiteral("Office");
    post(AppNotificationName::zelvoFriendlyNameWasChanged);
    EXPECT_EQ(counts(), (QList<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(current.name(), QStringLiteral("Office"));

    // A new role and a notification marked read fire the role and unread signals, and the
    // notification row changes in place.
    AppState::userRole = ZelvomeshRole::owner;
    AppState::userNotifications[0]->status = NotificationStatus::read;
    post(AppNotificationName::syncAll);
    EXPECT_EQ(counts(), (QList<int>{0, 1, 1, 0, 1}));
    EXPECT_TRUE(current.isNetworkAdmin());
    EXPECT_EQ(notifications.take(), QStringList{"~0:0"});
}
