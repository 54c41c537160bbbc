// The network page offscreen on the real root: a device removed through its card's menu and the
// confirmation, by taps; a long list that keeps its place across refreshes, its reused delegates
// showing the model's rows; its cards and sheets as assistive technology reads them.
#include "devices/network_view_fixture.h"
#include "network_page/tunnel_up.h"
#include "support/accessible_tree.h"

#include "core/utils/translations.h"
#include "screens/network_page/page_sheets.h"
#include "screens/network_page/page_tunnels.h"
#include "screens/network_page/zelvomesh_page.h"
#include "widgets/confirm_dialog.h"

#include <QQmlProperty>
#include <QScopeGuard>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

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

// The tunnel found down while `down`: a refresh's loading band shows until its recheck after.
class TunnelUpAtTheRecheck final : public PageTunnels {
public:
    QCoro::Task<bool> isVPNConnected() override { co_return !down; }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr) override { co_return true; }
    QCoro::Task<bool> getTunnelConnected() override { co_return true; }
    QCoro::Task<bool> stopTunnel(std::optional<QString>) override { co_return true; }
    bool down = false;
};

class LongListView : public NetworkPageView {
protected:
    void SetUp() override
    {
        NetworkPageView::SetUp();
        PageTunnels::setInstance(&bandTunnels);
    }

    // A few rounds of the loop at the same virtual time: bindings, polish and late calls settle.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            clock.runDue();
            QTest::qWait(10);
        }
    }

    // The row at the top of the list and how far the list is scrolled into it.
    struct TopRow {
        QString key;
        qreal offset = 0;
    };
    TopRow topRow() const
    {
        int row = -1;
        const qreal contentY = list->property("contentY").toReal();
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, contentY + 1));
        QQuickItem *item = row >= 0 ? delegateAt(row) : nullptr;
        return item ? TopRow{home->list()->keyAt(row), contentY - item->y()} : TopRow{};
    }
    QQuickItem *delegateAt(int row) const
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    }
    static void textsOf(QQuickItem *item, QStringList &out)
    {
        if (item->isVisible() && item->inherits("QQuickText"))
            out << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            textsOf(child, out);
    }

    // Every delegate in sight and in the cache shows its own row: the hub bar with its name, or
    // the card of its device with the device's title (a reused delegate must not keep another's).
    void expectDelegatesShowTheModel(int least = 5) const
    {
        const std::vector<PageRow> &rows = home->list()->rows();
        int shown = 0;
        for (int row = 0; row < int(rows.size()); ++row) {
            QQuickItem *loader = delegateAt(row);
            if (!loader)
                continue;
            ++shown;
            SCOPED_TRACE(rows[std::size_t(row)].key.toStdString());
            auto *loaded = qvariant_cast<QQuickItem *>(loader->property("item"));
            ASSERT_TRUE(loaded);
            QStringList texts;
            textsOf(loaded, texts);
            const PageRow &expected = rows[std::size_t(row)];
            EXPECT_EQ(loader->property("isHub").toBool(), expected.isHub);
            if (expected.isHub) {
                EXPECT_TRUE(findItem(loaded, QStringLiteral("hubMenu_") + expected.hubID));
                EXPECT_TRUE(texts.contains(expected.hubName)) << texts.join('|').toStdString();
            } else {
                EXPECT_TRUE(findItem(loaded, QStringLiteral("deviceCard_") + expected.card.deviceID));
                EXPECT_TRUE(texts.contains(expected.card.title)) << texts.join('|').toStdString();
            }
        }
        EXPECT_GE(shown, least);
    }
    // A delegate the list holds no row for (one put back in its pool) is hidden: it must not
    // stand, nor be read out, as another network's or a gone device's card.
    void expectNoDelegateWithoutItsRow() const
    {
        for (QQuickItem *child : qvariant_cast<QQuickItem *>(list->property("contentItem"))->childItems()) {
            if (!child->property("isHub").isValid() || !child->isVisible())
                continue;
            const int row = child->property("index").toInt();
            EXPECT_EQ(delegateAt(row), child) << "a shown delegate of row " << row << " of "
                                              << list->property("count").toInt();
        }
    }

    TunnelUpAtTheRecheck bandTunnels;
    QPointer<ZelvomeshPage> home;
    QPointer<QQuickItem> list;
};

TEST_F(LongListView, ARefreshWithTheLoadingBandKeepsTheTopRowAndItsOffsetAndEveryDelegateShowsItsRow)
{
    makeNetwork(QStringLiteral("Home lab"));
    const QString networkID = *AppState::currentNetworkID();
    backend.control({{"op", "populate"}, {"networkID", networkID.toStdString()}, {"devices", 90}, {"hubs", 4}});
    listDevices();
    AppState::currentTab = TabsEnum::home;
    Navigator::instance().push(ZelvomeshPage::makeRoute());
    home = top<ZelvomeshPage>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] {
        list = findVisible(window.contentItem(), QStringLiteral("deviceList"));
        return list && !home->loading() && list->property("count").toInt() > 90;
    }));

    // At the top: the main hub's bar, then this device.
    const std::vector<PageRow> &rows = home->list()->rows();
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0].hubName, QStringLiteral("Main hub"));
    EXPECT_EQ(rows[1].card.deviceID, *AppState::currentDeviceID());
    expectDelegatesShowTheModel();

    struct Case {
        const char *name;
        bool rowAddedAbove;
        bool band;
    };
    for (const Case &c : {Case{"the same rows, with the band", false, true},
                          Case{"a device added to the main hub, above, without the band", true, false},
                          Case{"a device added to the main hub, above, with the band", true, true}}) {
        SCOPED_TRACE(c.name);
        // Well into the third hub, part of a row scrolled off.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 62), Q_ARG(int, 0 /* ListView.Beginning */));
        QQmlProperty::write(list, QStringLiteral("contentY"), list->property("contentY").toReal() + 17);
        settle();
        const TopRow before = topRow();
        ASSERT_FALSE(before.key.isEmpty());
        ASSERT_GT(before.offset, 0);
        const int count = list->property("count").toInt();
        if (c.rowAddedAbove)
            addDevice({{"nickname", "added above"}});

        const int rows = count + (c.rowAddedAbove ? 1 : 0);
        bandTunnels.down = c.band;
        home->updateList(c.band);
        if (c.band) {
            ASSERT_TRUE(waitUntil([&] { return home->loading(); }));
            bandTunnels.down = false;
            EXPECT_EQ(list->property("count").toInt(), 0); // the band stands in for the rows
        }
        ASSERT_TRUE(waitUntil([&] { return !home->loading() && list->property("count").toInt() == rows; }));
        settle(); // the restore runs a moment later
        const TopRow after = topRow();
        EXPECT_EQ(after.key, before.key);
        EXPECT_NEAR(after.offset, before.offset, 0.5);
        expectDelegatesShowTheModel();
    }

    // Back at the top ("Home"): the main hub's bar and this device, in the delegates too.
    QQmlProperty::write(list, QStringLiteral("contentY"), list->property("originY"));
    settle();
    expectDelegatesShowTheModel();
    QStringList texts;
    textsOf(delegateAt(0), texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("Main hub"))) << texts.join('|').toStdString();
    EXPECT_TRUE(findItem(delegateAt(1), QStringLiteral("deviceCard_") + *AppState::currentDeviceID()));
    expectNoDelegateWithoutItsRow();

    // Far fewer rows (another network's): the delegates of the rows that went are not shown.
    std::vector<PageRow> few(rows.begin(), rows.begin() + 3);
    home->list()->update(std::move(few));
    settle();
    EXPECT_EQ(list->property("count").toInt(), 3);
    expectDelegatesShowTheModel(3);
    expectNoDelegateWithoutItsRow();
}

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

TEST_F(NetworkPageView, EveryCardOnScreenAndEachSheetsFieldAndButtonsAreInTheAccessibilityTree)
{
    using namespace zelvo::test;
    makeNetwork(QStringLiteral("Home lab"));
    QStringList added;
    for (int i = 0; i < 14; ++i)
        added << addDevice({{"nickname", "box " + std::to_string(i)}});
    Utils::setTranslationsMap(Json{{"quillon_hub_options", {{"en", "Options of the hub {groupName}"}}}});
    const auto noTranslations = qScopeGuard([] { Utils::setTranslationsMap(std::nullopt); });
    AppState::currentTab = TabsEnum::home;
    Navigator::instance().push(ZelvomeshPage::makeRoute());
    const QPointer<ZelvomeshPage> home = top<ZelvomeshPage>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return listHasDevice(home, added.last()); }));
    auto *list = qobject_cast<QQuickItem *>(findVisible(window.contentItem(), QStringLiteral("deviceList")));
    ASSERT_TRUE(list);
    ASSERT_TRUE(home->list()->rows().front().isHub);

    // A hub bar's menu button says what it opens, not only whose it is.
    {
        clock.runDue();
        QTest::qWait(50);
        const std::vector<AccessibleNode> tree = accessibleTree(window);
        const QString menu = QStringLiteral("Options of the hub ") + home->list()->rows().front().hubName;
        EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
            return node.shown() && node.role == QAccessible::Button && node.name == menu;
        })) << describeAccessible(window).toStdString();
    }

    // The cards that meet the list's visible area, each by its name; at least `least` of them.
    const auto checkCardsOnScreen = [&](int least) {
        clock.runDue();
        QTest::qWait(50);
        const std::vector<AccessibleNode> tree = accessibleTree(window);
        const QRectF shownArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        int onScreen = 0;
        for (const PageRow &row : home->list()->rows()) {
            if (row.isHub)
                continue;
            QQuickItem *card = findVisible(window.contentItem(), QStringLiteral("deviceCard_") + row.card.deviceID);
            if (!card || !card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).intersects(shownArea))
                continue;
            ++onScreen;
            // Named and told apart as on screen: by its title and, under it, its address.
            const bool named = std::any_of(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
                return node.shown() && node.name == row.card.title && node.description == row.card.subtitle
                    && (node.role == QAccessible::Button || node.role == QAccessible::ListItem);
            });
            EXPECT_TRUE(named) << row.card.title.toStdString() << " is on screen but not in the tree";
        }
        EXPECT_GE(onScreen, least);
    };
    checkCardsOnScreen(3);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    checkCardsOnScreen(3);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    clock.runDue();
    QTest::qWait(50);

    // The new-hub, rename and add-device sheets: their title, a named field, the two buttons.
    const struct Sheet {
        const char *what;
        std::function<void()> open;
    } sheets[] = {
        {"new hub", [&] { home->tapNewHub(); }},
        {"rename", [&] {
             home->openDeviceMenu(added.first());
             ASSERT_TRUE(waitUntil([] { return top<PageMenu>() != nullptr; }));
             top<PageMenu>()->choose(QStringLiteral("edit_name"));
         }},
        {"add device", [&] { home->tapAddDevice(); }},
    };
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        sheet.open();
        ASSERT_TRUE(waitUntil([] { return top<PageFormSheet>() != nullptr; }));
        clock.runDue();
        QTest::qWait(50);
        auto *shown = top<PageFormSheet>();
        const std::vector<AccessibleNode> tree = accessibleTree(window);
        const auto has = [&](QAccessible::Role role, const QString &name) {
            return std::any_of(tree.begin(), tree.end(), [&](const AccessibleNode &node) {
                return node.shown() && node.enabled() && node.role == role && (name.isNull() ? !node.name.isEmpty() : node.name == name);
            });
        };
        EXPECT_TRUE(has(QAccessible::Heading, shown->title())) << describeAccessible(window).toStdString();
        EXPECT_TRUE(has(QAccessible::EditableText, QString())) << "no named field";
        EXPECT_TRUE(has(QAccessible::Button, shown->confirmLabel()));
        EXPECT_TRUE(has(QAccessible::Button, shown->cancelLabel()));
        QTest::keyClick(&window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([] { return top<PageFormSheet>() == nullptr && top<PageMenu>() == nullptr; }));
    }
}

} // namespace
