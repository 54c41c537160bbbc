// The network page offscreen on the real root: a device removed through its card's menu and the
// confirmation, by taps.
#include "devices/network_view_fixture.h"
#include "network_page/tunnel_up.h"

#include "screens/network_page/page_sheets.h"
#include "screens/network_page/page_tunnels.h"
#include "screens/network_page/zelvomesh_page.h"
#include "widgets/confirm_dialog.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

class NetworkPageView : public NetworkScreensView {
protected:
    void SetUp() override
    {
        NetworkScreensView::SetUp();
        PageTunnels::setInstance(&tunnels);
    }
    void TearDown() override
    {
        NetworkScreensView::TearDown();
        PageTunnels::setInstance(nullptr);
    }
    bool stateHasDevice(const QString &id)
    {
        for (const Json &network : backend.control(Json{{"op", "state"}}).value("networks", Json::array()))
            for (const Json &d : network.value("devices", Json::array()))
                if (d.value("deviceID", std::string()) == id.toStdString())
                    return true;
        return false;
    }
    static bool listHasDevice(const ZelvomeshPage *home, const QString &id)
    {
        for (const PageRow &row : home->list()->rows())
            if (!row.isHub && row.card.deviceID == id)
                return true;
        return false;
    }

    TunnelUp tunnels;
};

TEST_F(NetworkPageView, ADeviceRemovedFromItsCardsMenuIsGoneFromTheStandInAndTheList)
{
    makeNetwork(QStringLiteral("Home lab"));
    const QString printer = addDevice({{"nickname", "printer"}});
    AppState::currentTab = TabsEnum::home;
    Navigator::instance().push(ZelvomeshPage::makeRoute());
    const QPointer<ZelvomeshPage> home = top<ZelvomeshPage>();
    ASSERT_TRUE(home);

    ASSERT_TRUE(tap(QStringLiteral("deviceCard_") + printer));
    ASSERT_TRUE(waitUntil([] { return top<PageMenu>() != nullptr; }));
    ASSERT_TRUE(tap(QStringLiteral("remove_device")));
    ASSERT_TRUE(waitUntil([] { return top<ConfirmDialog>() != nullptr; }));
    backend.clearLog();
    ASSERT_TRUE(tap(QStringLiteral("confirmAction")));
    ASSERT_TRUE(waitUntil([&] { return !stateHasDevice(printer) && home && !listHasDevice(home, printer); }));
    EXPECT_EQ(requestsOf("deviceRemove").size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !findVisible(window.contentItem(), QStringLiteral("deviceCard_") + printer); }));
    EXPECT_EQ(top<ZelvomeshPage>(), home.data());
}

} // namespace
