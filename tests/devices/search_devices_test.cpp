// Removing a device from the search against the stand-in backend, and its failure.
#include "network_fixture.h"

#include "screens/devices/search_devices_screen.h"
#include "shell/route.h"
#include "utils/fake_desktop_services.h"

#include <QPointer>

namespace {

class SearchDevicesTest : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        // Leaves a network with two devices, one of them Kitchen Pi, the list loaded, the search
        // screen on top and an empty request log, so each test sees only its own requests.
        NetworkScreenTest::SetUp();
        makeNetwork();
        kitchenID = addDevice({{"deviceInfo", {{"name", "Kitchen Pi"}, {"model", "linux - pi"}}}});
        listDevices();
        Route *route = Navigator::instance().push(SearchDevicesScreen::makeRoute());
        screen = qobject_cast<SearchDevicesScreen *>(route->screen());
        backend.clearLog();
    }
    QString label()
    {
        const DevicePtr device = deviceById(kitchenID);
        // The device name followed by its address in brackets, the form the snack bars use.
        return "Kitchen Pi (" + device->ipDevice.value_or(QString()) + ")";
    }
    SearchDeviceActionsSheet *sheetFor(const QString &id)
    {
        // The tap pushes the action sheet, taken from the top route; null if something else ends
        // up on top.
        screen->onItemTap(id);
        return qobject_cast<SearchDeviceActionsSheet *>(Navigator::instance().top()->screen());
    }

    QString kitchenID;
    QPointer<SearchDevicesScreen> screen;
};

TEST_F(SearchDevicesTest, RemovingADeviceAsksTheBackendAndListsTheRest)
{
    ASSERT_EQ(screen->devices().size(), 2);
    // Taken before removal, since the device can no longer be found afterwards.
    const QString text = label();
    zelvo::test::runTask(screen->removeDevice(deviceById(kitchenID)));
    flush();
    const auto removed = requestsOf("deviceRemove");
    ASSERT_EQ(removed.size(), 1u);
    ASSERT_EQ(screen->devices().size(), 1);
    EXPECT_NE(screen->devices()[0]->deviceID, kitchenID);
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(snackBars.contains(text + " removed successfully")) << snackBars.join('|').toStdString();
}

TEST_F(SearchDevicesTest, AFailedRemovalIsReportedAndKeepsTheList)
{
    const QString text = label();
    // Only deviceRemove is made to fail with a 403-kind answer, so the removal fails while other
    // calls still succeed.
    backend.fault({{"kind", "status403"}, {"function", "deviceRemove"}});
    zelvo::test::runTask(screen->removeDevice(deviceById(kitchenID)));
    flush();
    EXPECT_EQ(screen->devices().size(), 2);
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(snackBars.contains("Failed to remove " + text + ", please try again.")) << snackBars.join('|').toStdString();
}

TEST_F(SearchDevicesTest, CopyAddressPutsItOnTheClipboardAndClosesTheSheet)
{
    // Captures clipboard writes for as long as it exists.
    zelvo::test::FakeDesktopServices desktop;
    // Depth before the sheet opens; returning to it shows copyAddress closed the sheet.
    const int depth = Navigator::instance().depth();
    SearchDeviceActionsSheet *sheet = sheetFor(kitchenID);
    ASSERT_TRUE(sheet);
    sheet->copyAddress();
    flush();
    EXPECT_EQ(desktop.clipboard, deviceById(kitchenID)->ipDevice.value_or(QString()));
    EXPECT_EQ(Navigator::instance().depth(), depth);
    // The second snack bar is dropped while the first one shows.
    EXPECT_EQ(snackBars, QStringList{"Copied to clipboard"});
}

} // namespace
