// The shell's views rendered offscreen: the splash, the tab container and the dialogs as
// pictures, and the window options on a real QQuickWindow.
#include "root_view_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/state/app_state.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML plugin into the test binary so that its modules can be imported
// by the QML loaded here, such as Zelvomesh.State further down.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

using namespace zelvo::test::view;

// Each stage is pictured on its own: both splash images are awaited, the mark is grabbed alone,
// the virtual clock then reveals the logo, and only after that are the tabs opened.
TEST_F(RootViewTest, SplashShowsTheMarkThenTheLogoThenTheTabs)
{
    // Both families must be registered with the font database before anything is drawn, because
    // every later picture depends on them.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Montserrat")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("RobotoMono")));
    EXPECT_TRUE(Navigator::instance().exists());

    // The splash images are decoded off the main thread.
    for (const char *name : {"mark", "logo"}) {
        QQuickItem *image = findItem(window.contentItem(), QString::fromLatin1(name));
        ASSERT_TRUE(image) << name;
        // Polls in 20 ms steps for up to 5000 ms until status reaches 1, so a slow decoder delays
        // the test instead of failing it at once.
        for (int waited = 0; image->property("status").toInt() != 1 && waited < 5000; waited += 20)
            settle(20);
        EXPECT_EQ(image->property("status").toInt(), 1) << name << " is not ready"; // Image.Ready
    }
    // 400x720 is the window's size: the corner at (5,5) must stay white, while the centre at
    // (200,360) must not.
    const QImage mark = grab(QStringLiteral("splash_mark.png"));
    ASSERT_EQ(mark.size(), QSize(400, 720));
    EXPECT_TRUE(near(mark.pixel(5, 5), qRgb(255, 255, 255)));
    EXPECT_FALSE(near(mark.pixel(200, 360), qRgb(255, 255, 255)));

    // The logo is revealed by the virtual clock, not the real one: advancing exactly logoDelayMs
    // starts it, and settling for fadeMs gives the fade time to run.
    clock.advanceBy(LoadingScreen::logoDelayMs);
    settle(LoadingScreen::fadeMs);
    auto *logo = findItem(window.contentItem(), QStringLiteral("logo"));
    ASSERT_TRUE(logo);
    // The fade runs on the window's real clock: a loaded machine may need longer.
    for (int waited = 0; logo->opacity() < 1.0 && waited < 5000; waited += 50)
        settle(50);
    EXPECT_DOUBLE_EQ(logo->opacity(), 1.0);
    grab(QStringLiteral("splash_logo.png"));

    // The tab container has to be on top of the navigator before topScreen can hand back its
    // screen.
    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    const QImage container = grab(QStringLiteral("tab_container.png"));
    // The VPN tab is selected: its amber indicator, and the private-server screen's dark page
    // above the bar.
    EXPECT_EQ(tabs->currentIndex(), NetworkContainerScreen::Vpn);
    // Row 719 is the last row of a 720-high window, on the tab bar. x = 200 lies under the
    // selected VPN tab and must show the amber FFC107; x = 66 lies under the Home tab and must
    // not.
    EXPECT_TRUE(near(container.pixel(200, 719), qRgb(0xFF, 0xC1, 0x07), 30));
    EXPECT_FALSE(near(container.pixel(66, 719), qRgb(0xFF, 0xC1, 0x07), 30));
    // (5,300) lies in the page above the bar, which must be the dark 10172A.
    EXPECT_TRUE(near(container.pixel(5, 300), qRgb(0x10, 0x17, 0x2A)));
}

// Montserrat has no Devanagari: Hindi is drawn by the shipped face, in the weight asked for,
// whatever fonts the system has.
TEST_F(RootViewTest, HindiIsDrawnByTheShippedDevanagariFaceInMontserratsWeights)
{
    // Every weight is laid out separately, so a fallback that matched only some of the weights
    // would still be caught.
    for (const QFont::Weight weight : {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        QFont font(QStringLiteral("Montserrat"));
        font.setPixelSize(14);
        font.setWeight(weight);
        // Laying out a single line makes Qt pick a font for each run of glyphs, and glyphRuns then
        // reports which raw font it picked.
        QTextLayout layout(QStringLiteral("नेटवर्क बनाएँ"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            // The family is compared in lower case, so the check does not depend on how the font
            // file capitalises its own name.
            EXPECT_EQ(run.rawFont().familyName().toLower().toStdString(), "noto sans devanagari") << int(weight);
            EXPECT_EQ(run.rawFont().weight(), weight);
            // Glyph index 0 is a font's missing-glyph slot, so any zero means this face had no
            // glyph for some character.
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "a missing glyph in weight " << int(weight);
        }
    }
}

// A text that names no family is a Montserrat text as well, in every script Montserrat has: no
// system face is loaded for it.
TEST_F(RootViewTest, ATextThatNamesNoFamilyIsDrawnInMontserrat)
{
    // No family is set in the QML, so the family comes from the default font in force for the
    // engine or application.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: \"Zelvo\" }", QUrl());
    std::unique_ptr<QObject> text(component.create());
    ASSERT_TRUE(text) << component.errorString().toStdString();
    const QFont font = text->property("font").value<QFont>();
    // QFontInfo reports the family that was actually matched, not the one requested, so this
    // proves Montserrat was resolved.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Montserrat");
    // These Turkish, Russian, Vietnamese and Portuguese samples cover accented Latin and Cyrillic
    // letters. Every run has to stay in Montserrat, which means no system face was brought in for
    // any of them.
    for (const QString &words : {QStringLiteral("Zelvo ağına katıl"), QStringLiteral("Создать мою сеть"),
                                 QStringLiteral("Tham gia mạng Zelvo"), QStringLiteral("Conexão")}) {
        QTextLayout layout(words, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun &run : runs)
            EXPECT_EQ(run.rawFont().familyName().toStdString(), "Montserrat") << words.toStdString();
    }
}

TEST_F(RootViewTest, ATapOnATabSelectsIt)
{
    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    // (66,700) is near the bottom of the window, on the tab bar, under the Home tab, as the checks
    // that follow confirm.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(66, 700));
    settle(50);
    EXPECT_EQ(tabs->currentIndex(), NetworkContainerScreen::Home);
    // The tap has to reach both the container's index and the global AppState.currentTab.
    EXPECT_EQ(AppState::currentTab, TabsEnum::home);
    const QImage home = grab(QStringLiteral("tab_home.png"));
    EXPECT_TRUE(near(home.pixel(66, 719), qRgb(0xFF, 0xC1, 0x07), 30));
}

TEST_F(RootViewTest, DialogsDrawOverTheTabsAndOnlyTheConfirmDialogClosesOnBack)
{
    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    // The first argument is the action run on confirm. Here it only returns nothing(), because the
    // test checks display and dismissal, not confirmation.
    auto *dialog = new ConfirmDialog([] { return nothing(); },
                                     QStringLiteral("Remove this device?"),
                                     QStringLiteral("It leaves the network at once."),
                                     QStringLiteral("Yes, remove it"), QStringLiteral("Cancel"));
    ASSERT_TRUE(ConfirmDialog::show(tabs, dialog));
    settle(50);
    const QImage confirm = grab(QStringLiteral("confirm_dialog.png"));
    // (60,345) falls inside the dialog's light F1F0F1 card, which must be drawn over the tabs.
    EXPECT_TRUE(near(confirm.pixel(60, 345), qRgb(0xF1, 0xF0, 0xF1)));
    // Escape acts as back: the confirm dialog closes, leaving only the tab container on the
    // navigator stack.
    QTest::keyClick(&window, Qt::Key_Escape);
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 1);

    // The loading dialog is a singleton shown on top of the tabs. Neither Escape nor a tap outside
    // it at (10,10) may close it, so the depth stays 2 until dismiss() is called.
    LoadingIndicatorDialog::_singleton().show(tabs, QStringLiteral("Stopping the tunnel…"));
    settle(50);
    grab(QStringLiteral("loading_dialog.png"));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 2);
    LoadingIndicatorDialog::_singleton().dismiss();
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

TEST_F(RootViewTest, TheSettingsBadgeFollowsTheUnreadNotificationsWithoutARebuild)
{
    openTabs();
    // The badge is searched for only inside the item named tab2, so a badge belonging to another
    // tab cannot match.
    QQuickItem *badge = findItem(window.contentItem(), QStringLiteral("tab2"));
    badge = badge ? findItem(badge, QStringLiteral("badge")) : nullptr;
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisible());
    auto unread = std::make_shared<NotificationModel>();
    unread->status = NotificationStatus::unread;
    // The same model pointer is listed twice, and both entries read as unread.
    AppState::userNotifications = {unread, unread};
    // The badge is checked only after syncAll is posted, and settle lets the update reach the
    // bound item. The item itself is never recreated.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
    settle(50);
    EXPECT_TRUE(badge->isVisible());
    grab(QStringLiteral("tab_badge.png"));
    AppState::userNotifications.clear();
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
    settle(50);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(RootViewTest, ABoundViewSeesTheCurrentNetworksNewNameWithoutARebuild)
{
    // The locale, the assets path and the translations are set before anything reads roleText, so
    // it comes out in English here and in Hindi after the switch to hi_IN further down.
    Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = QStringLiteral("net-1");
    AppState::setUserCurrentNetwork(network);
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
    // settle lets the posted notification be handled before the component is built.
    settle(0);

    // The text binds to the CurrentNetwork singleton, so each later change must arrive through a
    // notification, because the component is never recreated.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Zelvomesh.State\n"
                      "Text { text: CurrentNetwork.name + ' - ' + CurrentNetwork.roleText }",
                      QUrl());
    std::unique_ptr<QObject> header(component.create());
    ASSERT_TRUE(header) << component.errorString().toStdString();
    // With no friendly name set, the name shown is the network ID, net-1.
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("net-1 - Device"));

    network->friendlyName = QStringLiteral("Office");
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::zelvoFriendlyNameWasChanged));
    settle(0);
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("Office - Device"));
    // The role reads in the user's language.
    Utils::overrideSystemLocaleName(QStringLiteral("hi_IN"));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
    settle(0);
    EXPECT_EQ(header->property("text").toString(), QStringLiteral("Office - डिवाइस"));
    Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
    AppState::setUserCurrentNetwork(nullptr);
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
    settle(0);
    // With no current network the name is empty while the role text is still filled, which gives "
    // - Device".
    EXPECT_EQ(header->property("text").toString(), QStringLiteral(" - Device"));
}

TEST(WindowOptionsView, OptionsHoldAndCloseHidesWithoutQuitting)
{
    // The virtual scheduler holds the setup's deferred work until runDue runs whatever is due.
    zelvo::test::VirtualScheduler clock;
    QQuickWindow window;
    QuickWindowControl control(window);
    WindowSetup setup(control);
    bool lastClosed = false;
    // Records whether Qt considered the last window closed, which is the signal an application
    // uses to quit.
    QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, [&lastClosed] { lastClosed = true; });

    setup.initApplication();
    EXPECT_FALSE(window.isVisible()); // set up on the next turn of the loop
    // runDue performs the deferred setup, and qWait then gives the window system time to map the
    // window.
    clock.runDue();
    QTest::qWait(20);
    ASSERT_TRUE(window.isVisible());
    // The window opens at 400x720, can shrink to 300x600, can grow only in height up to 1090, and
    // offers no maximize button.
    EXPECT_EQ(window.size(), QSize(400, 720));
    EXPECT_EQ(window.minimumSize(), QSize(300, 600));
    EXPECT_EQ(window.maximumSize(), QSize(400, 1090));
    EXPECT_FALSE(window.flags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.color(), QColor(Qt::transparent));

    // A maximize request must not take effect: the window does not end up maximized.
    window.setWindowStates(Qt::WindowMaximized);
    QTest::qWait(20);
    EXPECT_FALSE(window.windowStates() & Qt::WindowMaximized);

    window.setTitle(QStringLiteral("kept"));
    // close() returning false means the close was refused. The window is only hidden,
    // lastWindowClosed is not emitted, and the native handle survives, so showing it again keeps
    // the title and size.
    EXPECT_FALSE(window.close());
    QTest::qWait(20);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(lastClosed);
    EXPECT_TRUE(window.handle());

    control.show();
    control.focus();
    QTest::qWait(20);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.title(), QStringLiteral("kept"));
    EXPECT_EQ(window.size(), QSize(400, 720));

    // Minimizing turns skipTaskbar on, and showing the window again turns it back off.
    window.setWindowStates(Qt::WindowMinimized);
    QTest::qWait(20);
    EXPECT_TRUE(control.skipTaskbar());
    control.show();
    QTest::qWait(20);
    EXPECT_FALSE(control.skipTaskbar());
}

// The fonts wait for this: it ends with the first frame drawn on screen, never while the window
// is hidden, and for a window that never draws only after the longest wait.
TEST(WindowOptionsView, TheFirstFrameWaitEndsWithTheFirstFrameOnScreenOrAfterTheLongestWait)
{
    zelvo::test::VirtualScheduler clock;
    // The coroutine runs until its co_await and sets the flag when the wait ends, so each flag
    // must outlive the task.
    const auto waitInto = [](QuickWindowControl *control, bool *ended) -> QCoro::Task<> {
        co_await control->waitUntilFirstFrame();
        *ended = true;
    };

    QQuickWindow shown;
    shown.resize(100, 100);
    QuickWindowControl control(shown);
    bool ended = false;
    // The window has not been shown yet, so 50 ms of real waiting must not end the wait.
    waitInto(&control, &ended);
    QTest::qWait(50);
    EXPECT_FALSE(ended);
    shown.show();
    for (int waited = 0; !ended && waited < 5000; waited += 20)
        QTest::qWait(20);
    EXPECT_TRUE(ended);
    // Once a first frame has been drawn, a new wait completes at once, before waitInto even
    // returns.
    bool again = false;
    waitInto(&control, &again);
    EXPECT_TRUE(again);

    QQuickWindow hidden;
    QuickWindowControl neverDrawn(hidden);
    bool gaveUp = false;
    waitInto(&neverDrawn, &gaveUp);
    // One millisecond short of firstFrameWaitMs the hidden window's wait is still running, and the
    // final millisecond ends it. The real qWait calls give the resumed coroutine a chance to run.
    clock.advanceBy(QuickWindowControl::firstFrameWaitMs - 1);
    QTest::qWait(20);
    EXPECT_FALSE(gaveUp);
    clock.advanceBy(1);
    QTest::qWait(20);
    EXPECT_TRUE(gaveUp);
}
