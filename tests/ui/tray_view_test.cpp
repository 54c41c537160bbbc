// The tray on the platform's own tray icon (a fake one here, as a status notifier host or
// Windows give it): activations become the tray's events, its menu is the platform's where the
// icon offers one, and our popup where it does not.
#include "shell/qml_setup.h"
#include "shell/qt_system_tray.h"
#include "shell/tray_menu.h"
#include "support/quick_items.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>

#include <memory>

namespace {

// Keeps only the text, so a test can read back the label the tray gave each entry; every other
// setter does nothing.
class FakeMenuItem final : public QPlatformMenuItem {
public:
    void setText(const QString &value) override { text = value; }
    void setIcon(const QIcon &) override {}
    void setMenu(QPlatformMenu *) override {}
    void setVisible(bool) override {}
    void setIsSeparator(bool) override {}
    void setFont(const QFont &) override {}
    void setRole(MenuRole) override {}
    void setCheckable(bool) override {}
    void setChecked(bool) override {}
    void setShortcut(const QKeySequence &) override {}
    void setEnabled(bool) override {}
    void setIconSize(int) override {}
    QString text;
};

// Items are kept in insertion order, so a test can check the labels by position and emit activated
// on one of them.
class FakeMenu final : public QPlatformMenu {
public:
    void insertMenuItem(QPlatformMenuItem *item, QPlatformMenuItem *) override { items << static_cast<FakeMenuItem *>(item); }
    void removeMenuItem(QPlatformMenuItem *item) override { items.removeAll(static_cast<FakeMenuItem *>(item)); }
    void syncMenuItem(QPlatformMenuItem *) override {}
    void syncSeparatorsCollapsible(bool) override {}
    void setText(const QString &) override {}
    void setIcon(const QIcon &) override {}
    void setEnabled(bool) override {}
    void setVisible(bool) override {}
    QPlatformMenuItem *menuItemAt(int position) const override { return items.value(position); }
    QPlatformMenuItem *menuItemForTag(quintptr) const override { return nullptr; }
    QPlatformMenuItem *createMenuItem() const override { return new FakeMenuItem; }
    QList<FakeMenuItem *> items;
};

// Stands in for the platform's tray icon: offersMenu decides whether createMenu gives a FakeMenu
// or null, a null making the tray fall back to its own popup, and available is what
// isSystemTrayAvailable reports.
class FakeTrayIcon final : public QPlatformSystemTrayIcon {
public:
    explicit FakeTrayIcon(bool offersMenu, bool available = true) : offersMenu(offersMenu), available(available) {}
    void init() override { ++inits; }
    // cleanups points at a counter in the fixture, so the count outlives the icon, which is
    // deleted with its tray.
    void cleanup() override { ++*cleanups; }
    void updateIcon(const QIcon &value) override { icon = value; }
    void updateToolTip(const QString &) override {}
    // Records the menu the tray installs, so tests reach its items through icon->menu.
    void updateMenu(QPlatformMenu *value) override { menu = static_cast<FakeMenu *>(value); }
    QRect geometry() const override { return {}; }
    // Only the title is recorded.
    void showMessage(const QString &title, const QString &, const QIcon &, MessageIcon, int) override { messages << title; }
    bool isSystemTrayAvailable() const override { return available; }
    bool supportsMessages() const override { return true; }
    QPlatformMenu *createMenu() const override { return offersMenu ? new FakeMenu : nullptr; }

    bool offersMenu;
    bool available;
    int inits = 0;
    int *cleanups = nullptr;
    QIcon icon;
    FakeMenu *menu = nullptr;
    QStringList messages;
};

// Pairs of key and label; choosing an item reports its key, such as "exit", while a menu shows its
// label.
const QList<TrayMenuItem> kItems{{QStringLiteral("show"), QStringLiteral("Show")},
                                 {QStringLiteral("hide"), QStringLiteral("Hide")},
                                 {QStringLiteral("exit"), QStringLiteral("Exit")}};

class TrayViewTest : public ::testing::Test {
protected:
    // Every tray in these tests is built on this engine, prepared once per test.
    void SetUp() override { Shell::prepareEngine(engine); }

    // A tray on a fake platform icon; `icon` points at it while the tray lives.
    std::unique_ptr<QtSystemTray> makeTray(bool offersMenu, bool available = true)
    {
        // The factory makes the icon only when the tray calls it, and keeps it in icon so the test
        // can emit the icon's signals.
        auto tray = std::make_unique<QtSystemTray>(&engine, [this, offersMenu, available] {
            icon = new FakeTrayIcon(offersMenu, available);
            icon->cleanups = &cleanups;
            return icon;
        });
        // Events and chosen keys are collected as strings for comparison.
        tray->onEvent = [this](const QString &name) { events << name; };
        tray->onMenuItem = [this](const QString &key) { chosen << key; };
        return tray;
    }
    bool init(QtSystemTray &tray)
    {
        return tray.initSystemTray(QStringLiteral("tray-id"), QStringLiteral("system tray"),
                                   QStringLiteral(ZELVO_SOURCE_DIR) + QStringLiteral("/assets/images/zelvo.ico"), QString());
    }

    QQmlEngine engine;
    FakeTrayIcon *icon = nullptr;
    QStringList events;
    QStringList chosen;
    int cleanups = 0;
};

} // namespace

TEST_F(TrayViewTest, ThePlatformIconReportsItsActivationsAndCarriesThePlatformMenu)
{
    auto tray = makeTray(true);
    ASSERT_TRUE(init(*tray));
    EXPECT_EQ(tray->kind(), QtSystemTray::Kind::platform);
    // init on the icon ran once, and an icon image was set from the file.
    EXPECT_EQ(icon->inits, 1);
    EXPECT_FALSE(icon->icon.isNull());

    // Trigger, Context, DoubleClick and MiddleClick map in order to click, right-click,
    // double-click and middle-click.
    emit icon->activated(QPlatformSystemTrayIcon::Trigger);
    emit icon->activated(QPlatformSystemTrayIcon::Context);
    emit icon->activated(QPlatformSystemTrayIcon::DoubleClick);
    emit icon->activated(QPlatformSystemTrayIcon::MiddleClick);
    EXPECT_EQ(events, (QStringList{"click", "right-click", "double-click", "middle-click"}));

    tray->setContextMenu(kItems);
    ASSERT_TRUE(icon->menu);
    ASSERT_EQ(icon->menu->items.size(), 3);
    EXPECT_EQ(icon->menu->items.at(0)->text, QStringLiteral("Show"));
    EXPECT_EQ(icon->menu->items.at(2)->text, QStringLiteral("Exit"));
    // Activating the third platform item reports its key, not its label.
    emit icon->menu->items.at(2)->activated();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("exit")});
    // The platform opens its menu itself: no popup of ours besides it.
    tray->popUpContextMenu();
    EXPECT_FALSE(tray->popupMenu());

    tray->showMessage(QStringLiteral("Title"), QStringLiteral("Body"));
    EXPECT_EQ(icon->messages, QStringList{QStringLiteral("Title")});
    // The icon leaves the platform's tray with the tray.
    tray.reset();
    // Resetting the tray runs the icon's cleanup once.
    EXPECT_EQ(cleanups, 1);
}

TEST_F(TrayViewTest, WithoutAPlatformMenuOurPopupOpensWhereTheIconWasPressedAndAChoiceClosesIt)
{
    // With no platform menu the tray keeps a popup of its own, made as soon as the menu is set.
    auto tray = makeTray(false);
    ASSERT_TRUE(init(*tray));
    tray->setContextMenu(kItems);
    ASSERT_TRUE(tray->popupMenu());
    EXPECT_EQ(tray->popupMenu()->labels(), (QStringList{"Show", "Hide", "Exit"}));

    // Pressed at the screen's bottom right corner, where trays sit, it opens up and to the left,
    // on the screen, the first time as every time.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The position arrives with the request; the Context activation and popUpContextMenu then open
    // the popup there.
    emit icon->contextMenuRequested(screen.bottomRight(), nullptr);
    emit icon->activated(QPlatformSystemTrayIcon::Context);
    tray->popUpContextMenu();
    TrayMenu *menu = tray->popupMenu();
    ASSERT_TRUE(menu->isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu->window()));
    // The menu lies fully within the available area, with its top-left corner right of and below
    // the screen's centre.
    EXPECT_TRUE(screen.contains(menu->window()->geometry())) << menu->window()->geometry().y();
    EXPECT_GT(menu->window()->geometry().top(), screen.center().y());
    EXPECT_GT(menu->window()->geometry().left(), screen.center().x());

    // A tap on "Hide".
    QQuickItem *hide = findItem(menu->window()->contentItem(), QStringLiteral("trayMenuItem_Hide"));
    ASSERT_TRUE(hide);
    // The item's centre in window coordinates, where the click lands.
    const QPointF centre = hide->mapToScene(QPointF(hide->width() / 2, hide->height() / 2));
    QTest::mouseClick(menu->window(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(chosen, QStringList{QStringLiteral("hide")});
    // A choice both reports the key and closes the menu.
    EXPECT_FALSE(menu->isOpen());

    // Pressed in the middle, its corner is where the icon was pressed.
    const QPoint pressed = screen.center();
    emit icon->contextMenuRequested(pressed, nullptr);
    tray->popUpContextMenu();
    ASSERT_TRUE(menu->isOpen());
    // In the middle there is room, so the window's top-left corner is the pressed point itself.
    EXPECT_EQ(menu->window()->position(), pressed);
    // A press outside it, and Escape, close it without a choice.
    QTest::mouseClick(menu->window(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_FALSE(menu->isOpen());
    tray->popUpContextMenu();
    QTest::keyClick(menu->window(), Qt::Key_Escape);
    EXPECT_FALSE(menu->isOpen());
    // Neither way of closing added a key.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("hide")});
}

TEST_F(TrayViewTest, NoTrayWhereThePlatformHasNoneAvailableAndTheDisplayIsNotX11)
{
    // The icon exists but reports no tray: init fails, kind is none, and neither setting the menu
    // nor popping it up makes a popup.
    auto unavailable = makeTray(true, false);
    EXPECT_FALSE(init(*unavailable));
    EXPECT_EQ(unavailable->kind(), QtSystemTray::Kind::none);
    unavailable->setContextMenu(kItems);
    unavailable->popUpContextMenu();
    EXPECT_FALSE(unavailable->popupMenu());

    // A factory that makes no icon gives no tray either.
    QtSystemTray none(&engine, [] { return nullptr; });
    EXPECT_FALSE(init(none));
}
