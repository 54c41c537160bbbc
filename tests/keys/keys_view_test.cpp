// The keys and transfer views on the real root offscreen: taps by objectName through the
// expiry pickers and the transfer sheets.
#include "keys_fixture.h"
#include "support/accessible_tree.h"
#include "support/view_window.h"

#include "core/utils/translations.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/expiry_pickers.h"
#include "screens/keys/generate_certificate_sheet.h"
#include "screens/keys/zelvo_profile_transfer_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

// This imports the statically linked QML plugin, so the engine can load the application's QML
// types.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// The fixture mounts the real application root in an offscreen window. Tests then find items by
// objectName and tap them there.
class KeysView : public KeysTest, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        KeysTest::SetUp();
        // The view is prepared before the application mounts into it.
        prepareView();
        MyApp::instance().mount();
        // A placeholder settings page is the bottom route, so every screen under test is pushed on
        // top of it.
        Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")));
        // showRoot returns an empty string when the root was shown, and the failure text
        // otherwise.
        ASSERT_EQ(showRoot(), QString());
    }
    void TearDown() override
    {
        // The root is dropped before the restart, so no QML item outlives the application state it
        // shows.
        root.reset();
        // The locale override is cleared because some tests switch the language.
        Utils::overrideSystemLocaleName(std::nullopt);
        MyApp::instance().restart();
        size_utils::reset();
        KeysTest::TearDown();
    }

    // This waits up to waitUntil's 60 s of real time for a visible item with that name. It returns
    // nullptr if none appears.
    QQuickItem *visible(const QString &name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; });
        return item;
    }
    bool tap(const QString &name)
    {
        QQuickItem *item = visible(name);
        if (!item)
            return false;
        // The short real-time wait lets the item settle before it is clicked.
        QTest::qWait(30);
        // The click goes to the item's centre, mapped into scene coordinates, because the mouse
        // event is sent to the whole window.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        flush();
        return true;
    }
    // Five rounds come to about 100 ms of real time and 500 ms of virtual time, enough for timed
    // QML changes to finish.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            clock.advanceBy(100);
        }
    }

};

TEST_F(KeysView, TheExpiryIsPickedThroughTheDateAndTheTimePicker)
{
    makeNetwork();
    Navigator::instance().push(CertificateListScreen::makeRoute());
    ASSERT_TRUE(tap(QStringLiteral("generateKeyButton")));
    ASSERT_TRUE(waitUntil([] { return top<GenerateCertificateSheet>() != nullptr; }));
    GenerateCertificateSheet *sheet = top<GenerateCertificateSheet>();
    ASSERT_TRUE(tap(QStringLiteral("keyExpiryBox")));
    ASSERT_TRUE(waitUntil([] { return top<ExpiryDatePicker>() != nullptr; }));
    const QDate first = top<ExpiryDatePicker>()->first();
    // The next day is picked unless the first day is the 28th or later. For example, a first day
    // of the 12th gives the 13th, while the 30th stays the 30th. This keeps the pick in the month
    // that is shown.
    const QDate pick = first.day() < 28 ? first.addDays(1) : first;
    // At the first month that can be picked, the way back is disabled, also to a screen reader.
    {
        // The accessible tree is read instead of QML properties, so the check also covers what a
        // screen reader sees.
        const std::vector<zelvo::test::AccessibleNode> tree = zelvo::test::accessibleTree(window);
        const auto node = [&](const char *name) {
            return std::find_if(tree.begin(), tree.end(), [&](const zelvo::test::AccessibleNode &n) {
                return n.objectName == QLatin1String(name) && n.shown();
            });
        };
        ASSERT_NE(node("previousMonthButton"), tree.end());
        ASSERT_NE(node("nextMonthButton"), tree.end());
        EXPECT_FALSE(node("previousMonthButton")->enabled());
        EXPECT_TRUE(node("nextMonthButton")->enabled());
    }
    // Day buttons are named "day_" plus the ISO date, for example "day_2026-01-13".
    ASSERT_TRUE(tap(QStringLiteral("day_") + pick.toString(Qt::ISODate)));
    EXPECT_EQ(top<ExpiryDatePicker>()->selected(), pick);
    ASSERT_TRUE(tap(QStringLiteral("dateOkButton")));
    ASSERT_TRUE(waitUntil([] { return top<ExpiryTimePicker>() != nullptr; }));
    top<ExpiryTimePicker>()->setHour(20);
    top<ExpiryTimePicker>()->setMinute(15);
    ASSERT_TRUE(tap(QStringLiteral("timeOkButton")));
    ASSERT_TRUE(waitUntil([sheet] { return top<GenerateCertificateSheet>() == sheet; }));
    // The expected value is the picked date at 20:15, taken through the same expiryFromPick as the
    // sheet, with the current virtual time.
    EXPECT_EQ(sheet->expiry(), GenerateCertificateSheet::expiryFromPick(pick, QTime(20, 15), zelvo::nowMsSinceEpoch()));
}

TEST_F(KeysView, TheMonthTitleNamesTheMonthOnItsOwnWhileADayReadsAsADate)
{
    const struct Case {
        const char *locale;
        const char *title;
        const char *day;
    } cases[] = {
        // Russian names a month on its own in the nominative and in a date in the genitive; a day
        // reads as the language's own long date, with its weekday and its "de"s.
        {"ru_RU", "январь 2026", "понедельник, 5 января 2026 г."},
        {"es_ES", "enero 2026", "lunes, 5 de enero de 2026"},
        {"en_US", "January 2026", "Monday, January 5, 2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        // The selected day is 15 January 2026 and the range covers all of 2026, so January is the
        // month shown.
        ExpiryDatePicker::show(new ExpiryDatePicker(QDate(2026, 1, 15), QDate(2026, 1, 1), QDate(2026, 12, 31), {}));
        QQuickItem *title = visible(QStringLiteral("monthTitleText"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->property("text").toString().toStdString(), c.title);
        const std::vector<zelvo::test::AccessibleNode> tree = zelvo::test::accessibleTree(window);
        // 5 January 2026 is a Monday, so every case includes that weekday in its date.
        const auto day = std::find_if(tree.begin(), tree.end(), [](const zelvo::test::AccessibleNode &n) {
            return n.shown() && n.objectName == QLatin1String("day_2026-01-05");
        });
        ASSERT_NE(day, tree.end());
        EXPECT_EQ(day->name.toStdString(), c.day);
        // The picker is cancelled, and the test waits for it to close, so the next locale starts
        // from a fresh picker.
        top<ExpiryDatePicker>()->cancel();
        ASSERT_TRUE(waitUntil([] { return top<ExpiryDatePicker>() == nullptr; }));
    }
}

TEST_F(KeysView, AHelpButtonSaysWhatItExplainsNotThePagesTitle)
{
    using namespace zelvo::test;
    makeNetwork();
    // The cases run in order. The second one taps the generate button on the key list that the
    // first case opened.
    const struct Case {
        const char *button;
        std::function<void()> open;
    } cases[] = {
        {"keyHelpButton", [] { Navigator::instance().push(CertificateListScreen::makeRoute()); }},
        {"generateKeyHelpButton", [&] { ASSERT_TRUE(tap(QStringLiteral("generateKeyButton"))); }},
        {"transferHelpButton", [] { Navigator::instance().push(ZelvoProfileTransferScreen::makeRoute(false)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        c.open();
        ASSERT_TRUE(visible(QString::fromLatin1(c.button)));
        // Settling lets the new screen finish its timed changes before the accessible tree is
        // read.
        settle();
        const std::vector<AccessibleNode> tree = accessibleTree(window);
        const auto button = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode &n) {
            return n.shown() && n.objectName == QLatin1String(c.button);
        });
        ASSERT_NE(button, tree.end());
        EXPECT_FALSE(button->name.isEmpty());
        // Every visible heading is compared with the button's name. A button named after the page
        // title fails.
        for (const AccessibleNode &n : tree)
            if (n.shown() && n.role == QAccessible::Heading)
                EXPECT_NE(n.name, button->name) << "named after the heading";
    }
}

TEST_F(KeysView, TheImportOnlyScreenOffersTheImportAndAsksThePasswordOncePasted)
{
    // With true, the transfer screen offers only the import.
    Route *route = Navigator::instance().push(ZelvoProfileTransferScreen::makeRoute(true));
    auto *screen = qobject_cast<ZelvoProfileTransferScreen *>(route->screen());
    ASSERT_TRUE(visible(QStringLiteral("importProfileCard")));
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("exportProfileCard")));
    ASSERT_TRUE(tap(QStringLiteral("importProfileCard")));
    ASSERT_TRUE(waitUntil([] { return top<ProfileTransferSheet>() != nullptr; }));
    settle();
    // The password field stays hidden until something has been pasted.
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("importPasswordField")));

    ASSERT_TRUE(tap(QStringLiteral("pastedProfileField")));
    // Typing "{" and "}" with Shift into the focused field fills the pasted text, as pasting
    // would.
    QTest::keyClick(&window, Qt::Key_BraceLeft, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_BraceRight, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(screen->pastedProfile(), QStringLiteral("{}"));
    EXPECT_TRUE(visible(QStringLiteral("importButton")));
    EXPECT_TRUE(visible(QStringLiteral("importPasswordField")));
}

TEST_F(KeysView, TheExportButtonWaitsForBothPasswords)
{
    makeNetwork();
    Route *route = Navigator::instance().push(ZelvoProfileTransferScreen::makeRoute(false));
    auto *screen = qobject_cast<ZelvoProfileTransferScreen *>(route->screen());
    ASSERT_TRUE(tap(QStringLiteral("exportProfileCard")));
    ASSERT_TRUE(waitUntil([] { return top<ProfileTransferSheet>() != nullptr; }));
    settle();
    // Only the first password is set, so the export button must stay disabled.
    screen->setExportPassword(QStringLiteral("turtle-42"));
    ASSERT_TRUE(tap(QStringLiteral("exportButton")));
    settle();
    // The sheet is still on top after the tap, which shows the disabled button did nothing.
    EXPECT_TRUE(top<ProfileTransferSheet>()) << "a disabled button does nothing";
    // A second password that differs from the first enables the button, so the mismatch check can
    // run.
    screen->setExportPasswordConfirm(QStringLiteral("turtle-24"));
    settle();
    ASSERT_TRUE(tap(QStringLiteral("exportButton")));
    ASSERT_TRUE(waitUntil([] { return top<AlertDialog>() != nullptr; }));
    EXPECT_EQ(takeDialog(), QStringLiteral("Error / The passwords do not match."));
    // When the passwords do not match, the save dialog is never asked for.
    EXPECT_TRUE(desktop.saveRequests.empty());
}

} // namespace
