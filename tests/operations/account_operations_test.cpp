// Notifications, enrolment keys, warnings and the FAQ against the stand-in.
#include "operations_fixture.h"

#include "core/state/app_state.h"
#include "core/operations/certificates.h"
#include "core/operations/warnings.h"
#include "core/events/app_notification_center.h"

#include <QDateTime>
#include <algorithm>

using namespace zelvo::test;

namespace {

// Adds no members to OperationsTest. The seeding through model, lastRequest, overrideReply,
// countPosts and runTask used below all come from that fixture.
class AccountOperations : public OperationsTest {};

// Compact JSON text, so that whole request bodies can be compared as strings. A call sent with no
// arguments shows up here as "{}".
std::string dump(const Json &j) { return j.dump(); }

TEST_F(AccountOperations, NotificationsAreReadInReplyOrderAndMarkedRead)
{
    const std::string me = AppState::userID->toStdString();
    // The three notifications are keyed out of createdAt order. The checks expect n2 first and the
    // read n1 second, so the list follows the order of the reply and is not sorted by time.
    model("seed", {{"notifications",
                    {{me,
                      {{"n2", {{"title", "Second"}, {"body", "b"}, {"createdAt", 2}, {"status", "unread"}}},
                       {"n1", {{"title", "First"}, {"createdAt", 1}, {"status", "read"}}},
                       {"n3", {{"title", "Third"}, {"createdAt", 3}, {"status", "unread"}}}}}}}});
    // The first fetch sends an empty body. It fills AppState::userNotifications and posts syncAll
    // once.
    const auto list = runTask(api().getUserNotifications());
    ASSERT_TRUE(list);
    EXPECT_EQ(dump(lastRequest("getUserNotifications")), "{}");
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0)->notificationID, QStringLiteral("n2"));
    EXPECT_EQ(list->at(1)->status, NotificationStatus::read);
    EXPECT_EQ(AppState::userNotifications.size(), 3);
    // n2 and n3 are unread, so the badge shows 2; the read n1 is not counted.
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 2);
    EXPECT_EQ(countPosts(AppNotificationName::syncAll), 1);

    // The mark call returns how many notifications it changed, here the two unread ones. The list
    // is fetched again before the badge is checked at 0.
    EXPECT_EQ(runTask(api().markNotificationsAsRead()), 2);
    EXPECT_EQ(dump(lastRequest("markNotificationsAsRead")), "{}");
    runTask(api().getUserNotifications());
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 0);

    // A reply without the keys read gives nothing and leaves the list and the screens alone.
    overrideReply("getUserNotifications", {{"other", 1}});
    EXPECT_FALSE(runTask(api().getUserNotifications()));
    EXPECT_EQ(AppState::userNotifications.size(), 3);
    // The count stays at 2: one post from the first fetch and one from the refetch after marking.
    // The failed reply adds none.
    EXPECT_EQ(countPosts(AppNotificationName::syncAll), 2);
    overrideReply("markNotificationsAsRead", {{"other", 1}});
    // The mark call also fails when its reply lacks the key it reads.
    EXPECT_FALSE(runTask(api().markNotificationsAsRead()));
}

TEST_F(AccountOperations, EnrolmentKeysAreSavedListedByTheirKeyAndDeleted)
{
    // Gives the user a network, so that networkID() has a value for the certificate calls.
    joinNewNetwork();
    // Pre-filled with one blank entry. The empty listing that follows must replace the list, not
    // add to it.
    AppState::allCerts = {std::make_shared<ZelvoCertificate>()};
    EXPECT_TRUE(runTask(api().listZelvoCertificates()).isEmpty());
    // The list request carries only the network id.
    EXPECT_EQ(dump(lastRequest("listCertificates")), dump(Json{{"networkID", networkID().toStdString()}}));
    EXPECT_TRUE(AppState::allCerts.isEmpty()) << "\"certificates\": {} empties the list";

    // The stand-in checks expiry against the real clock, the client against the frozen one: the
    // key must outlive both.
    const qint64 expireAt =
        std::max(zelvo::nowMsSinceEpoch(), QDateTime::currentMSecsSinceEpoch()) + 3LL * 365 * 24 * 3600 * 1000;
    // Generated for three devices with one hub enabled, expiring three years after the later of
    // the two clocks.
    const ZelvoCertificatePtr key =
        runTask(Utils::generateZelvoCertificate(expireAt, "CI runners", {{"hub-1", true}}, 3));
    ASSERT_TRUE(key);
    ASSERT_TRUE(runTask(api().saveZelvoCertificate(key)));
    // Saving sends the certificate's own toJson() as the body.
    EXPECT_EQ(dump(lastRequest("saveCertificate")), dump(key->toJson()));
    EXPECT_FALSE(runTask(api().saveZelvoCertificate(key))) << "the stand-in refuses a second key with the same id";

    // The one saved key comes back with its friendly name and device count, and allCerts is set to
    // that single entry.
    const auto list = runTask(api().listZelvoCertificates());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->certificateID, key->certificateID);
    EXPECT_EQ(list[0]->friendlyName, QStringLiteral("CI runners"));
    EXPECT_EQ(list[0]->numberOfDevices, 3);
    EXPECT_EQ(AppState::allCerts.size(), 1);

    // Deleting sends the certificate id, device id and network id. Deleting the same key a second
    // time fails.
    ASSERT_TRUE(runTask(api().removeZelvoCertificate(key)));
    EXPECT_EQ(dump(lastRequest("deleteCertificate")),
              dump(Json{{"certificateID", key->certificateID.toStdString()}, {"deviceID", key->deviceID->toStdString()},
                        {"networkID", networkID().toStdString()}}));
    EXPECT_FALSE(runTask(api().removeZelvoCertificate(key)));

    // The entry's key is the certificate's id; a reply that cannot be read leaves the list alone.
    overrideReply("listCertificates", {{"certificates", {{"cert_k", {{"certificateID", "other"}, {"networkID", "n"},
                                                                     {"ownerID", "o"}, {"role", "Admin"}, {"expireAt", "9"}}}}}});
    // The id is taken from the map key cert_k, not from the entry's own certificateID field
    // "other".
    ASSERT_EQ(runTask(api().listZelvoCertificates()).value(0)->certificateID, QStringLiteral("cert_k"));
    overrideReply("listCertificates", {{"certificates", {{"bad", {{"certificateID", "x"}}}}}});
    // An entry that lacks its required fields makes the whole listing empty. allCerts keeps the
    // one entry from the previous listing.
    EXPECT_TRUE(runTask(api().listZelvoCertificates()).isEmpty());
    EXPECT_EQ(AppState::allCerts.size(), 1);
}

TEST_F(AccountOperations, AnEnrolmentKeyMustExpireAtLeastAMinuteAheadAndNeedsAnAdministrator)
{
    joinNewNetwork();
    // A single reading of the clock is used for every expiry, so the one-minute boundary is tested
    // exactly.
    const qint64 now = zelvo::nowMsSinceEpoch();
    AppState::userRole = ZelvomeshRole::admin;
    // 59999 ms ahead is one short of a minute, so generation fails. 60000 ms is the first value
    // accepted.
    EXPECT_FALSE(runTask(Utils::generateZelvoCertificate(now + 59999, "k", {}, 1)));
    const ZelvoCertificatePtr key = runTask(Utils::generateZelvoCertificate(now + 60000, "k", {{"h", true}}, 2));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->certificateID.startsWith("cert_"));
    // "cert_" is 5 characters, followed by 14 more, for 19 in all.
    EXPECT_EQ(key->certificateID.size(), 19);
    // Both times are stored as decimal strings of milliseconds.
    EXPECT_EQ(key->notBeforeAt, QString::number(now));
    EXPECT_EQ(key->expireAt, QString::number(now + 60000));
    EXPECT_EQ(key->deviceID, myDeviceID());
    EXPECT_EQ(key->networkID, networkID());
    EXPECT_EQ(key->ownerID, *AppState::userID);
    EXPECT_EQ(key->role, ZelvomeshRole::admin);
    EXPECT_EQ(key->numberOfDevices, 2);
    EXPECT_EQ(key->devicesInUse, 0);

    // Hub administrators and plain devices are both refused, even with a valid expiry.
    for (ZelvomeshRole role : {ZelvomeshRole::hubAdmin, ZelvomeshRole::device}) {
        AppState::userRole = role;
        EXPECT_FALSE(runTask(Utils::generateZelvoCertificate(now + 60000, "k", {}, 1)));
    }
    // The single recorded request comes from joinNewNetwork. Generating a key, whether accepted or
    // refused, sends nothing to the backend.
    EXPECT_EQ(model("requests").value("requests", Json::array()).size(), 1u) << "nothing but the network's creation";
}

TEST_F(AccountOperations, WarningsAreReadByIdAndTheNewestActiveOneIsPicked)
{
    const qint64 now = zelvo::nowMsSinceEpoch();
    // Builds one warning body. Only startsAt, expiresAt and updatedAt vary between the cases.
    auto warning = [](qint64 startsAt, qint64 expiresAt, qint64 updatedAt) {
        return Json{{"message", "m"}, {"block", false}, {"expiresAt", expiresAt}, {"startsAt", startsAt},
                    {"createdAt", 0}, {"updatedAt", updatedAt}};
    };
    struct Case {
        const char *name;
        Json warnings;
        QSet<QString> dismissed;
        const char *expected; // nullptr: none
    };
    // A warning is active from startsAt inclusive to expiresAt exclusive. Among the active,
    // undismissed warnings the highest updatedAt wins; on a tie, b is picked over a.
    const std::vector<Case> cases = {
        {"starts now", {{"w", warning(now, now + 1, 1)}}, {}, "w"},
        {"expires now", {{"w", warning(now - 10, now, 1)}}, {}, nullptr},
        {"not yet", {{"w", warning(now + 1, now + 10, 1)}}, {}, nullptr},
        {"newest wins", {{"a", warning(now - 1, now + 1, 5)}, {"b", warning(now - 1, now + 1, 9)}, {"c", warning(now - 1, now + 1, 7)}}, {}, "b"},
        {"later of equals", {{"a", warning(now - 1, now + 1, 5)}, {"b", warning(now - 1, now + 1, 5)}}, {}, "b"},
        {"dismissed newest", {{"a", warning(now - 1, now + 1, 5)}, {"b", warning(now - 1, now + 1, 9)}}, {"b"}, "a"},
        {"inactive newest", {{"a", warning(now - 1, now + 1, 5)}, {"b", warning(now - 9, now - 1, 9)}}, {}, "a"},
        {"none", Json::object(), {}, nullptr},
    };
    for (const Case &c : cases) {
        // Every case reseeds the warnings and replaces the dismissed set, so nothing carries over
        // from one case to the next.
        model("seed", {{"warnings", c.warnings}});
        AppState::dismissedWarningIds = c.dismissed;
        const WarningModelPtr picked = runTask(Utils::checkForWarnings());
        if (c.expected)
            EXPECT_TRUE(picked && picked->warningID == c.expected) << c.name;
        else
            EXPECT_FALSE(picked) << c.name;
    }
    // checkForWarnings fetches with an empty getWarnings body.
    EXPECT_EQ(dump(lastRequest("getWarnings")), "{}");

    model("seed", {{"warnings", {{"z", warning(1, 2, 3)}, {"y", warning(4, 5, 6)}}}});
    const auto all = runTask(api().getWarnings());
    ASSERT_TRUE(all);
    // Keys come back in the seeded order, z before y, and each warningID is its map key.
    EXPECT_EQ(all->keys(), (QStringList{"z", "y"}));
    EXPECT_EQ((*all->find("y"))->warningID, QStringLiteral("y"));
    overrideReply("getWarnings", {{"warnings", "not a map"}});
    // A warnings value that is not a map gives an empty map. A map whose entry lacks fields makes
    // the whole call fail.
    EXPECT_TRUE(runTask(api().getWarnings())->isEmpty());
    overrideReply("getWarnings", {{"warnings", {{"w", {{"message", "m"}}}}}});
    EXPECT_FALSE(runTask(api().getWarnings()));
}

TEST_F(AccountOperations, TheFaqIsAskedForSinceTheCachedTimestampOrWhole)
{
    // With no timestamp the body is empty and the whole FAQ comes back. With 3600 the body is
    // {"since": 3600}.
    const auto whole = runTask(api().getLatestFAQ());
    ASSERT_TRUE(whole);
    EXPECT_EQ(dump(lastRequest("listFaqConversations")), "{}");
    EXPECT_FALSE(whole->items.isEmpty());
    ASSERT_TRUE(runTask(api().getLatestFAQ(3600)));
    EXPECT_EQ(dump(lastRequest("listFaqConversations")), dump(Json{{"since", 3600}}));
    // An item without its response fails the whole answer.
    overrideReply("listFaqConversations", {{"items", {{"a", {{"weight", 1}}}}}});
    EXPECT_FALSE(runTask(api().getLatestFAQ()));
}

} // namespace
