// The network page's rows against the listings the stand-in answers, along the whole way a
// listing takes: the reply, its reading, the page's refresh and hubs, the list model's slices.
// Random steps change the listing, switch to the other network (whose listing may fail), answer
// a listing of the network left after the switch, and start a newer refresh while the slices of
// the last one are still to run. After every step that settles, the rows of the page's model and
// of its hubs equal the current network's newest listing, row by row.
#include "network_page_fixture.h"
#include "random_listings.h"

#include "core/events/app_notification_center.h"
#include "screens/network_page/page_list_model.h"
#include "screens/network_switcher/network_switch_dialog.h"

#include <QTimer>

namespace {

using zelvo::test::Listing;
using zelvo::test::RandomListings;

QStringList rowTexts(const std::vector<PageRow> &rows)
{
    QStringList out;
    for (const PageRow &row : rows)
        out << (row.isHub ? QStringLiteral("hub %1 %2 (%3)").arg(row.hubID, row.hubName).arg(row.deviceCount)
                          : QStringLiteral("  %1 in %2: %3").arg(row.card.deviceID, row.hubID, row.card.title));
    return out;
}

// "" when the rows are the same, else where they part.
std::string difference(const QStringList &shown, const QStringList &listed)
{
    for (qsizetype row = 0; row < std::max(shown.size(), listed.size()); ++row)
        if (row >= shown.size() || row >= listed.size() || shown[row] != listed[row])
            return QStringLiteral("row %1 of %2 (listed %3): \"%4\" where the listing has \"%5\"")
                .arg(row).arg(shown.size()).arg(listed.size())
                .arg(row < shown.size() ? shown[row] : QStringLiteral("none"), row < listed.size() ? listed[row] : QStringLiteral("none"))
                .toStdString();
    return {};
}

class ListingPathTest : public NetworkPageTest {
protected:
    struct Network {
        QString id;
        Listing listing;
        bool listed = false; // a listing of it arrived since it became current
    };

    // Every listing asked from now on is answered with this one, until the next.
    void answer(const Listing &listing, const QString &network)
    {
        backend.control({{"op", "clearOverrides"}});
        backend.control({{"op", "override"}, {"function", "listNetworkGroups"}, {"data", listing.reply(network)}, {"times", -1}});
    }

    // Runs the event loop without the virtual clock (so no slice runs) until the task is done.
    // Between events the thread sleeps instead of polling: what ends the task reaches this thread
    // as an event, and the waker bounds each sleep so that the limit holds.
    void awaitWithoutSlices(const QCoro::Task<> &task)
    {
        QElapsedTimer real;
        real.start();
        QTimer waker;
        waker.start(50);
        while (!task.isReady() && real.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ASSERT_TRUE(task.isReady());
    }

    // Until the stand-in received `count` listing requests (a delayed one is logged on arrival).
    void awaitListingRequests(int count)
    {
        QElapsedTimer real;
        real.start();
        while (requests("listNetworkGroups") < count && real.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(requests("listNetworkGroups"), count);
    }

    void switchTo(const Network &network)
    {
        clock.setAutoAdvance(true);
        zelvo::test::runTask(NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(network.id), nullptr));
        clock.setAutoAdvance(false);
        drain();
        ASSERT_EQ(AppState::currentNetworkID(), network.id);
    }

    void expectRowsOf(const Network &current, const char *what)
    {
        const QList<GroupModelPtr> listed = current.listed ? current.listing.records() : QList<GroupModelPtr>();
        const QStringList expected = rowTexts(PageListModel::rowsOf(listed, {}, {}, true));
        ASSERT_EQ(difference(rowTexts(page->list()->rows()), expected), "") << "the model, after " << what;
        ASSERT_EQ(difference(rowTexts(PageListModel::rowsOf(page->hubs(), {}, {}, true)), expected), "") << "the hubs, after " << what;
        // The page reads the state again at any moment (the core's "sync all"): what a step
        // left there must be the same listing.
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
        drain();
        ASSERT_EQ(difference(rowTexts(page->list()->rows()), expected), "") << "the model read again, after " << what;
    }
};

TEST_F(ListingPathTest, ThePagesRowsAreTheCurrentNetworksNewestListingAfterEveryRandomStep)
{
    backend.clearLog(); // the log keeps the newest 1000 requests: counts start from here
    const NetworkSetupResponsePtr second = makeNetwork();
    ASSERT_TRUE(second);
    RandomListings random(33);
    Network networks[2] = {{networkID, random.network(QStringLiteral("a")), false},
                           {*second->networkID, random.network(QStringLiteral("b")), false}};
    int current = 1;
    // The network's next listing, answered from now on.
    const auto nextListing = [&](Network &network) {
        network.listing = random.step(network.listing);
        answer(network.listing, network.id);
    };
    answer(networks[current].listing, networks[current].id);
    networks[current].listed = true;
    openPage();
    ASSERT_TRUE(page);
    expectRowsOf(networks[current], "the first listing");

    for (int step = 0; step < 400 && !HasFatalFailure(); ++step) {
        SCOPED_TRACE(step);
        backend.clearLog();
        Network &here = networks[current];
        Network &other = networks[1 - current];
        const char *what = "an ordinary refresh";
        switch (random.pick(10)) {
        case 0: { // a switch; the new network's listing may fail
            const bool fails = random.pick(3) == 0;
            what = fails ? "a switch whose listing failed" : "a switch";
            nextListing(other);
            if (fails)
                backend.fault({{"kind", "json500"}, {"function", "listNetworkGroups"}, {"count", -1}});
            other.listed = !fails;
            here.listed = false;
            switchTo(other);
            backend.control({{"cmd", "clearFaults"}});
            current = 1 - current;
            break;
        }
        case 1: { // a refresh of this network answered only after a switch to the other one
            what = "a switch while a listing of the network left was late";
            nextListing(here);
            backend.fault({{"kind", "delay"}, {"function", "listNetworkGroups"}, {"ms", 150}});
            QCoro::Task<> late = page->updateList(false);
            awaitListingRequests(1);
            nextListing(other);
            other.listed = true;
            here.listed = false;
            switchTo(other);
            awaitWithoutSlices(late);
            drain();
            current = 1 - current;
            break;
        }
        case 2: case 3: { // a newer refresh while the slices of the last one are still to run
            what = "a refresh while the slices of the last one were to run";
            nextListing(here);
            QCoro::Task<> first = page->updateList(false);
            awaitWithoutSlices(first);
            nextListing(here);
            page->updateList(false);
            drain();
            here.listed = true;
            break;
        }
        default: // an ordinary refresh
            nextListing(here);
            page->updateList(false);
            drain();
            here.listed = true;
            break;
        }
        expectRowsOf(networks[current], what);
    }
}

} // namespace
