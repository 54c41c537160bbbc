// The root's deep-link table: web join-pass links of the service's domain, app-scheme links,
// and everything else ignored.
#include "core/base/settings.h"
#include "core/events/app_notification_center.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/app_contexts.h"
#include "shell/deep_link_receiver.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "shell/screen_routes.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Clears the pending add-device link and pass code on both sides of each test. It replaces the
// join-pass route with a placeholder whose screen name is "OrvellaScanScreen <code>", so
// openedJoinPass can read the code back.
class DeepLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppContexts::pendingAddDeviceLink.reset();
        AppContexts::pendingOrvellaPassCode.reset();
        ScreenRoutes::joinPass = [](const QString &code) {
            return PlaceholderPage::makeRoute(QStringLiteral("join_pass"), QStringLiteral("OrvellaScanScreen ") + code, true);
        };
    }
    void TearDown() override
    {
        // Clears the navigator, runs due virtual timers, then delivers deferred deletes. This way
        // pages removed here are destroyed before the next test starts.
        ScreenRoutes::joinPass = nullptr;
        AppNotificationCenter::unsubscribe(&observer);
        Navigator::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppContexts::pendingAddDeviceLink.reset();
        AppContexts::pendingOrvellaPassCode.reset();
    }
    QString web(const QString &path) const { return QStringLiteral("https://") + zelvo::settings().webDomain + path; }
    // The join-pass page on top, by the code it was opened with.
    QString openedJoinPass()
    {
        Route *top = Navigator::instance().top();
        auto *page = top ? qobject_cast<PlaceholderPage *>(top->screen()) : nullptr;
        // Takes the text after the first space, so "OrvellaScanScreen PASS-123" gives "PASS-123".
        // It is empty when there is no top route or the top is not a placeholder.
        return page ? page->screenName().section(' ', 1) : QString();
    }

    zelvo::test::VirtualScheduler clock;
    QObject observer;
};

} // namespace

TEST_F(DeepLinksTest, WebJoinPassLinksAreTakenOnlyFromTheServicesDomainWithACode)
{
    struct Case {
        const char *name;
        QString link;
        QString code; // empty: ignored
    };
    const std::vector<Case> cases{
        {"bp only", web("/bp"), {}},
        {"bp and a slash", web("/bp/"), {}},
        {"bp and a code", web("/bp/PASS-123"), "PASS-123"},
        {"bp, code and one more", web("/bp/PASS-123/extra?x=1#f"), "PASS-123"},
        {"another first segment", web("/xx/PASS-123"), {}},
        {"wrong host", "https://evil.example/bp/PASS-123", {}},
        {"a subdomain", "https://www." + zelvo::settings().webDomain + "/bp/PASS-123", {}},
        {"wrong scheme", "http://" + zelvo::settings().webDomain + "/bp/PASS-123", {}},
    };
    // Every case runs twice. Without a navigator, a valid code must only be stored in
    // pendingOrvellaPassCode. With one attached, the join-pass page opens and nothing is stored.
    // Ignored links do neither, and none of them sets an add-device link.
    for (const bool navigator : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (navigator ? " (navigator)" : " (before the navigator)"));
            // Cleared per case so depth and the top route reflect this link alone.
            Navigator::instance().clear();
            if (navigator)
                Navigator::instance().attach();
            // The run before the navigator leaves a code stored, so it is cleared before each
            // case.
            AppContexts::pendingOrvellaPassCode.reset();
            MyApp::instance().handleDeepLink(c.link);
            EXPECT_FALSE(AppContexts::pendingAddDeviceLink);
            if (c.code.isEmpty()) {
                EXPECT_FALSE(AppContexts::pendingOrvellaPassCode);
                EXPECT_EQ(Navigator::instance().depth(), 0);
            } else if (navigator) {
                EXPECT_FALSE(AppContexts::pendingOrvellaPassCode);
                EXPECT_EQ(openedJoinPass(), c.code);
            } else {
                EXPECT_EQ(AppContexts::pendingOrvellaPassCode.value_or(""), c.code);
                EXPECT_EQ(Navigator::instance().depth(), 0);
            }
        }
    }
}

TEST_F(DeepLinksTest, AppSchemeLinksAreStoredAndPostedAndHandledOnceWhenDelivered)
{
    QStringList posted;
    const QString name = QString::fromLatin1(AppNotificationName::deepLinkAddDevice);
    const QString link = QStringLiteral("zelvomesh://add/ABCDEFGHJKLM");

    // Before the navigator: only stored, for the network page to take.
    AppNotificationCenter::subscribe(name, &observer, [&](const QVariant &value) { posted << value.toString(); });
    // No navigator is attached yet, so the link is only stored even though a subscriber exists.
    MyApp::instance().handleDeepLink(link);
    clock.runDue();
    EXPECT_EQ(AppContexts::pendingAddDeviceLink.value_or(""), link);
    EXPECT_TRUE(posted.isEmpty());

    // With the navigator and a network page listening: posted, and no longer stored, so a page
    // made later does not add the device again.
    Navigator::instance().attach();
    const QString user = QStringLiteral("zelvomesh://user/add/ZYXWVUTSRQPN");
    // The "user/add" form also counts as an add-device link and is posted unchanged.
    MyApp::instance().handleDeepLink(user);
    clock.runDue();
    EXPECT_EQ(posted, QStringList{user});
    EXPECT_FALSE(AppContexts::pendingAddDeviceLink);

    // Nobody listening: kept for the page that comes.
    AppNotificationCenter::unsubscribe(&observer);
    // No subscriber: the link is stored even with the navigator attached.
    MyApp::instance().handleDeepLink(link);
    clock.runDue();
    EXPECT_EQ(AppContexts::pendingAddDeviceLink.value_or(""), link);

    // Other schemes are ignored.
    AppContexts::pendingAddDeviceLink.reset();
    // Covers a scheme close to the app's, mail, file and empty links. None may store a link or
    // push a page.
    for (const char *other : {"zelvo://add/ABCDEFGHJKLM", "mailto:a@b.c", "file:///etc/passwd", ""})
        MyApp::instance().handleDeepLink(QString::fromLatin1(other));
    EXPECT_FALSE(AppContexts::pendingAddDeviceLink);
    EXPECT_EQ(Navigator::instance().depth(), 0);
}

TEST_F(DeepLinksTest, TheStartsLinkIsTheFirstArgumentOfOurSchemes)
{
    EXPECT_EQ(DeepLinkReceiver::linkAmong({"--x", "ZelvoMesh://add/A", "https://b"}).value_or(""), "ZelvoMesh://add/A");
    // Plain http, a file path and "zelvo:" are not links here, so nothing is found.
    EXPECT_FALSE(DeepLinkReceiver::linkAmong({"http://a", "/tmp/file", "zelvo:x"}));
}
