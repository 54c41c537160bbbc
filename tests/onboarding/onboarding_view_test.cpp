// The start screen as a new user sees it: its background picture, and a tap on "create my Zelvo
// network" that leads through the help video and the creation to the tabs; and what it says when
// the stored account cannot be read.
#include "start_view_fixture.h"

#include "core/security/store_file.h"
#include "core/utils/translations.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/onboarding/create_network_screen.h"
#include "support/accessible_tree.h"
#include "support/without_file_override.h"

#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

TEST_F(StartViewTest, CreateMyNetworkLeadsThroughTheCreationToTheTabs)
{
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start);
    ASSERT_TRUE(waitUntil([&] { return start->isDoneLoading(); }));
    QTest::qWait(50);
    grab(QStringLiteral("start_screen.png"));
    // The background picture is an asset of the application, not the stand-in for a missing one.
    QQuickItem *background = findVisible(window.contentItem(), QStringLiteral("startBackground"));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->property("status").toInt(), 1 /* Image.Ready */);
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("startBackgroundMissing")));
    // Decoded to cover the size it is drawn at, not at the file's own 605 x 1089 (2.6 MB).
    const QSizeF drawn = background->size() * window.effectiveDevicePixelRatio();
    const QSizeF decoded(background->implicitWidth(), background->implicitHeight());
    EXPECT_GE(decoded.width(), drawn.width());
    EXPECT_GE(decoded.height(), drawn.height());
    EXPECT_LT(decoded.width() * decoded.height(), 605 * 1089 * 0.6) << decoded.width() << " x " << decoded.height();

    ASSERT_TRUE(tap(QStringLiteral("createMyNetwork")));
    // The help video: skipped.
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    ASSERT_TRUE(tap(QStringLiteral("skip")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<CreateNetworkWelcomeTrialScreen>() != nullptr; }));
    QTest::qWait(50);
    grab(QStringLiteral("create_network_waiting.png"));

    ASSERT_TRUE(tap(QStringLiteral("createNetwork")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
    QTest::qWait(50);
    grab(QStringLiteral("network_created.png"));
    ASSERT_TRUE(tap(QStringLiteral("okButton")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkContainerScreen>() != nullptr; }));
    EXPECT_EQ(Navigator::instance().depth(), 1); // the tabs replace the whole stack: nothing to go back to
    EXPECT_EQ(tunnels.started.size(), 1u);
    EXPECT_EQ(networksOwnedBy(*AppState::userID), 1);
}

TEST_F(StartViewTest, AStoreThatCannotBeReadIsSaidInAFrameUnderTheTitleAndNothingIsReplaced)
{
    auto *first = topScreen<OnboardingScreen>();
    ASSERT_TRUE(first && waitUntil([&] { return first->isDoneLoading(); }));
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("storeFailure")));
    makeNetwork();
    auto &store = zelvo::SecureStore::shared();
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents(store.filePath());
    ASSERT_FALSE(before.isEmpty());
    const auto lock = [&](bool locked) {
        const auto mode = locked ? QFileDevice::Permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile::setPermissions(store.filePath(), mode);
        QFile::setPermissions(store.backupPath(), mode);
    };

    // Both copies unreadable, as for a user: no network to go on with, so the start screen itself
    // says it, whole at the narrowest width too.
    const struct {
        const char *locale;
        int width;
    } cases[] = {{"en_US", 400}, {"vi_VN", 300}};
    // The real texts, so that the longest of them has to wrap.
    const bool hadTranslations = Utils::translationsLoaded();
    Utils::initTranslations();
    ASSERT_TRUE(Utils::translationsLoaded());
    const std::shared_ptr<void> back(nullptr, [hadTranslations](void *) {
        Utils::overrideSystemLocaleName(std::nullopt);
        if (!hadTranslations)
            Utils::setTranslationsMap(std::nullopt);
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        window.resize(c.width, 720);
        Navigator::instance().clear();
        AppState::resetAllFields();
        zelvo::storefile::takeProblem();
        lock(true);
        QPointer<OnboardingScreen> start;
        {
            zelvo::test::WithoutFileOverride asAUser;
            Navigator::instance().push(OnboardingScreen::makeRoute(false));
            start = topScreen<OnboardingScreen>();
            EXPECT_TRUE(waitUntil([&] { return !start || start->checkEnded(); }));
        }
        lock(false);
        EXPECT_EQ(contents(store.filePath()), before);
        EXPECT_EQ(contents(store.backupPath()), before);
        ASSERT_TRUE(start && start->isDoneLoading());
        QTest::qWait(50);
        grab(QStringLiteral("start_store_unreadable_%1.png").arg(QString::fromLatin1(c.locale)));

        const QString said = Utils::getString(QStringLiteral("store_cannot_be_read"));
        QQuickItem *frame = findVisible(window.contentItem(), QStringLiteral("storeFailure"));
        ASSERT_TRUE(frame) << "no text on the start screen";
        QQuickItem *title = findVisible(window.contentItem(), QStringLiteral("welcomeTitle"));
        QQuickItem *firstButton = findVisible(window.contentItem(), QStringLiteral("joinExistingNetwork"));
        ASSERT_TRUE(title && firstButton);
        ASSERT_EQ(frame->childItems().size(), 1);
        QQuickItem *label = frame->childItems().first();
        EXPECT_EQ(label->property("text").toString(), said);
        EXPECT_NE(said, QStringLiteral("store_cannot_be_read"));
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        EXPECT_GE(box.top(), title->mapRectToScene(QRectF(0, 0, title->width(), title->height())).bottom());
        EXPECT_LE(box.bottom(), firstButton->mapToScene(QPointF(0, 0)).y()) << "under the buttons' panel";
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), c.width);
        EXPECT_LE(label->implicitHeight(), label->height() + 0.5) << "the text is cut";
        // Read out as an alert, and no dialog over the options.
        EXPECT_EQ(zelvo::test::shownAccessible(window, QAccessible::AlertMessage, said).size(), 1u)
            << zelvo::test::describeAccessible(window).toStdString();
        EXPECT_EQ(topScreen<OnboardingScreen>(), start);
        EXPECT_EQ(Navigator::instance().depth(), 1);
    }
}

} // namespace
