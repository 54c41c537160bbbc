// The pairing screen on the virtual clock against the stand-in backend: the count and its polls,
// new codes, failed registrations, and the join the stand-in's administrator side completes.
#include "pairing_fixture.h"

#include "core/crypto/base58.h"
#include "core/crypto/crypto_utils.h"
#include "core/events/app_notification_center.h"
#include "core/security/data_protection.h"
#include "screens/pairing/add_network_qr_code_screen.h"

#include <QPointer>

namespace {

// Refuses every write, or only one that changes the entry stored under one name.
class FailingProtection final : public zelvo::platform::DataProtection {
public:
    // The default key is empty, so protect refuses every write.
    FailingProtection() = default;
    // The name is kept base58-encoded because protect looks it up as a key of the JSON being
    // written.
    FailingProtection(const QString &name, const QString &kept)
        : m_key(Utils::base58EncodeString(name).toStdString()), m_kept(kept.toStdString())
    {
    }
    std::optional<std::string> protect(const std::string &plain) const override
    {
        if (m_key.empty())
            return std::nullopt;
        // Text that is not a JSON object is refused, and so is an entry that differs from the kept
        // value (a missing entry reads as empty). For example, kept "A": writing "A" passes
        // unchanged, writing "B" gives nullopt.
        const Json entries = Json::parse(plain, nullptr, false);
        const bool changed = !entries.is_object() || entries.value(m_key, std::string()) != m_kept;
        return changed ? std::nullopt : std::optional<std::string>(plain);
    }
    // Reading returns the stored text unchanged, so only writes fail.
    std::optional<std::string> unprotect(const std::string &stored) const override { return stored; }

private:
    std::string m_key;
    std::string m_kept;
};

class PairingTest : public PairingFixture {
protected:
    // The platform's protection is restored first, so a failing store from one test never reaches
    // the next; the observer is unsubscribed before the base TearDown.
    void TearDown() override
    {
        zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection());
        AppNotificationCenter::unsubscribe(&observer);
        PairingFixture::TearDown();
    }

    // Opens the screen and waits until its first code is registered.
    QPointer<AddNetworkQrCodeScreen> open()
    {
        // The callback given to the route counts hand-backs in joined.
        Navigator::instance().push(AddNetworkQrCodeScreen::makeRoute([this] { ++joined; }));
        QPointer<AddNetworkQrCodeScreen> screen = topScreen<AddNetworkQrCodeScreen>();
        // Returns once validating clears, meaning the first registration has ended, whether it
        // succeeded or failed.
        EXPECT_TRUE(waitUntil([&] { return !screen->validating(); }));
        return screen;
    }
    // One tick of the screen's timer, and what it started in flight.
    void tick()
    {
        // Moves virtual time forward by exactly one tick; settle then lets whatever that tick
        // started arrive without moving time further.
        clock.advanceBy(AddNetworkQrCodeScreen::tickMs);
        settle();
    }
    // Counts the devicePendingCheck requests in the model's log.
    int polls() { return int(modelRequests("devicePendingCheck").size()); }
    // Those the stand-in answered with a fault included.
    int registrations() { return calls("devicePending"); }

    void observe(const char *name)
    {
        // Records names in the order they are posted, so tests can check both which notifications
        // arrived and their order.
        AppNotificationCenter::subscribe(QString::fromLatin1(name), &observer,
                                         [this, name](const QVariant &) { posted << QString::fromLatin1(name); });
    }

    QObject observer;
    QStringList posted;
    int joined = 0;
};

TEST_F(PairingTest, ShowsACodeWithItsLinkAndDigestThenCountsDownPollingOnEveryFourthTick)
{
    const QPointer<AddNetworkQrCodeScreen> screen = open();
    ASSERT_TRUE(screen && !screen->failed());
    const QString code = screen->shownCode();
    // The code is three groups of four letters or digits; the QR text is the add link followed by
    // the code, and the backend saw only its hash.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}$")).match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(screen->shownQrText(), QStringLiteral("zelvomesh://add/") + code);
    EXPECT_EQ(lastCodeHash(), Utils::hashText(code).toStdString());
    EXPECT_EQ(screen->count(), 180);
    EXPECT_TRUE(screen->timerActive());

    // 180, 179, 178: no poll; the tick that finds 177 polls, then every fourth.
    for (int expected : {179, 178, 177}) {
        tick();
        EXPECT_EQ(screen->count(), expected);
        EXPECT_EQ(polls(), 0);
    }
    // The fourth tick polls, waitReal lets the real reply arrive while virtual time stands still,
    // and the count then reads 176.
    tick();
    ASSERT_TRUE(waitReal([&] { return polls() == 1; }));
    EXPECT_EQ(screen->count(), 176);
    // Three quiet ticks leave one poll; the next tick polls again, so while the code is unchanged
    // a poll comes every fourth tick.
    for (int i = 0; i < 3; ++i)
        tick();
    settle();
    EXPECT_EQ(polls(), 1);
    tick();
    ASSERT_TRUE(waitReal([&] { return polls() == 2; }));
    EXPECT_EQ(screen->shownCode(), code);
}

TEST_F(PairingTest, TheHundredAndEightyFirstTickMakesANewCodeThatGetsTheFullCount)
{
    const QPointer<AddNetworkQrCodeScreen> screen = open();
    const QString first = screen->shownCode();
    // Over 180 ticks the count reaches 0 while the code stays the same; one poll every fourth tick
    // gives 180 / 4 = 45 polls.
    for (int i = 1; i <= 180; ++i) {
        clock.advanceBy(AddNetworkQrCodeScreen::tickMs);
        QCoreApplication::processEvents();
        ASSERT_EQ(screen->count(), 180 - i);
        ASSERT_EQ(screen->shownCode(), first);
    }
    EXPECT_TRUE(waitReal([&] { return polls() == 45; }));
    // At count 0 the next tick registers a new code, which makes two registrations and restores
    // the count to 180.
    tick(); // the 181st
    const QString second = screen->shownCode();
    EXPECT_NE(second, first);
    ASSERT_TRUE(waitUntil([&] { return screen->count() == 180; }));
    EXPECT_EQ(registrations(), 2);
    EXPECT_EQ(lastCodeHash(), Utils::hashText(second).toStdString());
    EXPECT_FALSE(screen->failed());
}

TEST_F(PairingTest, ATickDuringASlowRegistrationStartsNothing)
{
    const QPointer<AddNetworkQrCodeScreen> screen = open();
    for (int i = 0; i < 180; ++i) {
        clock.advanceBy(AddNetworkQrCodeScreen::tickMs);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitReal([&] { return polls() == 45; }));
    ASSERT_EQ(screen->count(), 0);
    // The backend holds the next registration reply back for 1500 ms of real time.
    backend.fault(Json{{"kind", "delay"}, {"function", "devicePending"}, {"ms", 1500}});
    // Ticks while the registration is under way: virtual time does not wait for its reply.
    clock.setHoldsForRealWaits(false);
    tick(); // starts the new code's registration, which the stand-in holds up
    const QString second = screen->shownCode();
    // Ticks during the held registration leave the count at 0 and the code unchanged; the final
    // totals (2 registrations, 45 polls) show they started nothing.
    for (int i = 0; i < 5; ++i) {
        tick();
        EXPECT_EQ(screen->count(), 0);
        EXPECT_EQ(screen->shownCode(), second);
    }
    // Holds are back on, so virtual time now waits for the delayed reply.
    clock.setHoldsForRealWaits(true);
    ASSERT_TRUE(waitUntil([&] { return screen->count() == 180; }));
    settle();
    EXPECT_EQ(registrations(), 2);
    EXPECT_EQ(polls(), 45);
    EXPECT_EQ(screen->shownCode(), second);
}

TEST_F(PairingTest, ThreeRegistrationsWithoutAReplyLeadToTheFailedViewAndTryAgainStartsOver)
{
    // The first three registrations get empty replies; the fourth, after tryAgain, is answered
    // normally.
    backend.fault(Json{{"kind", "nullData"}, {"function", "devicePending"}, {"count", 3}});
    // Real monotonic time is used, so the check below measures how long the attempts actually
    // took.
    const qint64 started = zelvo::monotonicMs();
    Navigator::instance().push(AddNetworkQrCodeScreen::makeRoute([] {}));
    QPointer<AddNetworkQrCodeScreen> screen = topScreen<AddNetworkQrCodeScreen>();
    EXPECT_TRUE(screen->validating());
    ASSERT_TRUE(waitUntil([&] { return screen->failed(); }));
    EXPECT_FALSE(screen->validating());
    EXPECT_FALSE(screen->timerActive());
    EXPECT_EQ(screen->failedTitleKey(), QStringLiteral("failed_to_communicate_with_zelvo_network"));
    EXPECT_EQ(screen->failedMessageKey(), QStringLiteral("please_check_your_internet_connection_and_try_again"));
    EXPECT_EQ(registrations(), 3);
    // Each attempt takes at least 1.4 s.
    EXPECT_GE(zelvo::monotonicMs() - started, 3 * AddNetworkQrCodeScreen::attemptMinimumMs);
    // Once the view has failed, 10 s of virtual time starts no further registration.
    clock.advanceBy(10000);
    settle();
    EXPECT_EQ(registrations(), 3);

    // tryAgain sets validating at once; the fourth registration succeeds, and the timer restarts
    // with the full count of 180.
    screen->tryAgain();
    EXPECT_TRUE(screen->validating());
    EXPECT_FALSE(screen->failed());
    ASSERT_TRUE(waitUntil([&] { return !screen->validating(); }));
    EXPECT_FALSE(screen->failed());
    EXPECT_TRUE(screen->timerActive());
    EXPECT_EQ(screen->count(), 180);
    EXPECT_EQ(registrations(), 4);
}

TEST_F(PairingTest, TheJoinTheAdministratorCompletesIsStoredMadeCurrentStartedAnnouncedAndHandedBack)
{
    observe(AppNotificationName::zelvoWasJoined);
    observe(AppNotificationName::currentNetworkWasChanged);
    const QPointer<AddNetworkQrCodeScreen> screen = open();
    const QString code = screen->shownCode();

    // The digest is of the exact text: another letter case matches nothing.
    QString otherCase = code;
    // Swaps the case of each letter; if the code has no letters nothing changes and the check is
    // skipped.
    for (QChar &c : otherCase)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    if (otherCase != code)
        EXPECT_FALSE(backend.control(Json{{"op", "completePairing"}, {"code", otherCase.toStdString()}}).value("ok", true));
    // The administrator side completes the join with the exact code; the reply names the network
    // and device it created.
    const Json completed = backend.control(Json{{"op", "completePairing"}, {"code", code.toStdString()}});
    ASSERT_TRUE(completed.value("ok", false)) << completed.dump();
    const QString networkID = QString::fromStdString(completed["networkID"].get<std::string>());
    const QString deviceID = QString::fromStdString(completed["deviceID"].get<std::string>());

    // Four ticks reach the next poll, whose processed answer triggers the join.
    for (int i = 0; i < 4; ++i)
        tick();
    ASSERT_TRUE(waitReal([&] { return posted.size() == 2; }));
    // The join notification is posted before the current-network change.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("zelvoWasJoinedNotification"), QStringLiteral("currentNetworkWasChangedNotification")}));
    EXPECT_FALSE(screen->timerActive());
    EXPECT_EQ(AppState::currentNetworkID(), networkID);
    EXPECT_EQ(AppState::currentDeviceID(), deviceID);
    ASSERT_TRUE(AppState::userNetworkMap->contains(networkID));
    const ZelvoNetworkModelPtr stored = AppState::userNetworkMap->value(networkID);
    EXPECT_FALSE(stored->friendlyName.has_value());
    const NetworkSetupResponsePtr setup = stored->networkSetupResponse;
    ASSERT_TRUE(setup && setup->networkMask && setup->wgConfig);
    // ipNetwork is the mask followed by ".0.1", and ipDevice is the WireGuard interface address.
    EXPECT_EQ(setup->ipNetwork, *setup->networkMask + QStringLiteral(".0.1"));
    EXPECT_EQ(setup->ipDevice, setup->wgConfig->interface->address);
    EXPECT_TRUE(AppState::userCertsMap->contains(networkID));
    // The tunnel record shows one stop, for the joined network's ID, and exactly one start, using
    // this installation's curve private key.
    EXPECT_EQ(tunnels.stopped, QStringList{networkID});
    ASSERT_EQ(tunnels.started.size(), 1u);
    EXPECT_EQ(tunnels.started[0]->interface->privateKey, Utils::getUserCurveKeys()->privateKey);

    // Handed back 2 s after the join, once; later ticks do nothing.
    clock.advanceBy(AddNetworkQrCodeScreen::joinedHandBackMs - 1);
    EXPECT_EQ(joined, 0);
    clock.advanceBy(1);
    EXPECT_EQ(joined, 1);
    // Another 20 s of virtual time neither hands back again nor starts another tunnel.
    clock.advanceBy(20000);
    settle();
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(tunnels.started.size(), 1u);
}

// A join that cannot be stored as the current network is not announced: the network the store
// still names stays current with its tunnel, whether nothing can be written or only the current
// network's entry cannot change.
TEST_F(PairingTest, AJoinWhoseNetworkCannotBeStoredShowsTheFailedViewAndIsNotAnnounced)
{
    observe(AppNotificationName::zelvoWasJoined);
    observe(AppNotificationName::currentNetworkWasChanged);
    // This device first owns a current network; its stored networkData entry is kept to compare
    // against after each case.
    const NetworkSetupResponsePtr own = makeNetwork();
    ASSERT_TRUE(own && own->networkID);
    const QString ownID = *own->networkID;
    const std::optional<QString> storedCurrent = Utils::getFromSecureStore(QStringLiteral("networkData"));
    ASSERT_TRUE(storedCurrent);

    // Two cases: every write fails, or only writes that change the networkData entry fail.
    for (const bool onlyTheCurrentEntry : {false, true}) {
        SCOPED_TRACE(onlyTheCurrentEntry ? "only the current network's entry cannot change" : "nothing can be stored");
        const QPointer<AddNetworkQrCodeScreen> screen = open();
        // The stand-in adds a device to one network once: each case joins a network of its own.
        const Json created = backend.control(Json{{"op", "createNetwork"}});
        const std::string joinedID = created["networkID"].get<std::string>();
        ASSERT_TRUE(backend.control(Json{{"op", "completePairing"}, {"code", screen->shownCode().toStdString()},
                                         {"networkID", joinedID}})
                        .value("ok", false));
        // The failing protection is installed after pairing completes but before the poll that
        // picks up the join, so only the join's writes are refused.
        zelvo::SecureStore::shared().setProtection(
            onlyTheCurrentEntry ? std::make_unique<FailingProtection>(QStringLiteral("networkData"), *storedCurrent)
                                : std::make_unique<FailingProtection>());
        for (int i = 0; i < 4; ++i)
            tick();
        ASSERT_TRUE(waitReal([&] { return screen->failed(); }));
        // Another 5 s of virtual time checks that nothing retries or announces the join later.
        clock.advanceBy(5000);
        settle();
        // The normal protection is restored before the checks; TearDown restores it as well if an
        // assertion ends the test early.
        zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection());
        // The backend was reached: the view says what failed instead of asking to check the connection.
        EXPECT_EQ(screen->failedTitleKey(), QString());
        EXPECT_EQ(screen->failedMessageKey(), QStringLiteral("store_cannot_be_written"));

        EXPECT_TRUE(posted.isEmpty()) << posted.join('|').toStdString();
        EXPECT_TRUE(tunnels.started.empty());
        EXPECT_TRUE(tunnels.stopped.isEmpty()) << tunnels.stopped.join('|').toStdString();
        EXPECT_EQ(joined, 0);
        EXPECT_EQ(AppState::currentNetworkID(), ownID);
        // When only the current entry is protected, the joined network stays in the network map;
        // when nothing can be written, it does not.
        EXPECT_EQ(AppState::userNetworkMap->contains(QString::fromStdString(joinedID)), onlyTheCurrentEntry);
        EXPECT_EQ(Utils::getFromSecureStore(QStringLiteral("networkData")), storedCurrent);
        // The screens are cleared so the next case opens a fresh screen at the top.
        Navigator::instance().clear();
    }
}

} // namespace
