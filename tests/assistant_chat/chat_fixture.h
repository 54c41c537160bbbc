/*
 * Runs the avatar chat screen in a gtest fixture against a backend process and a virtual
 * scheduler, and records everything the chat emits. SetUp checks that the backend runs, points the
 * settings at it, wipes stored state, opens the box store in a temporary folder, loads assets and
 * translations under an en_US locale, clears both FAQ pointers, then generates keys and does the
 * handshake; TearDown undoes most of this. open and watch tie the typewriter, the animation
 * controller and the processing flag to the observer QObject, stamping each event with the clock's
 * elapsed time. Time only moves through spin, runFor and runUntil, so tests read exact timings
 * from the recorded vectors.
 */
#pragma once
// A device introduced to the stand-in backend, the shipped FAQ asset and translations, neither
// FAQ configuration set, the virtual clock moved on by the tests, and what the chat types.

#include "backend_process.h"

#include "core/faq/faq_configs.h"
#include "core/faq/server_faq_manager.h"
#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/box_store.h"
#include "core/security/identity.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "screens/assistant/chat/avatar_chat_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "shell/screen_routes.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"
#include "utils/fake_desktop_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// One line as the typewriter sent it: atMs is the virtual clock's elapsed time when lineSent
// arrived, and the other fields are copied from the line.
struct ChatLine {
    qint64 atMs;
    QString text;
    bool replace;
    std::optional<double> spacingBefore;
};

class ChatFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        // The settings must point at the backend before the handshake below, and the log is
        // cleared only after it, so a test's log holds only its own requests.
        backend.applyToSettings();
        wipe();
        ASSERT_TRUE(zelvo::BoxStore::shared().open(boxFolder.path()));
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        // Both pointers start null, so each test decides whether an overlay exists before the chat
        // opens.
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        AuthService::checkAuthentication();
        ASSERT_TRUE(Utils::generateAndSaveCurveKeys());
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().processHandShake()));
        backend.clearLog();
    }

    void TearDown() override
    {
        // Popping every route and spinning lets the chat's disposal run; deferred deletions are
        // then sent explicitly, so the screens are gone before the box store closes and state is
        // wiped.
        Navigator::instance().clear();
        spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These route hooks are static and shared by every test, so a test that sets them must not
        // leave them set.
        ScreenRoutes::faqVideos = nullptr;
        ScreenRoutes::settingsPage = nullptr;
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        Utils::overrideSystemLocaleName(std::nullopt);
        Utils::setAssetsFolderPath(QString());
        zelvo::BoxStore::shared().close();
        wipe();
    }

    static void wipe()
    {
        // Runs both before and after each test, so no test sees another's keys, preferences or
        // onboarding state.
        zelvo::SecureStore::shared().removeAll();
        zelvo::SecureStore::shared().removeBackup();
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        AppState::resetAllFields();
    }

    // The overlay a fetch from the stand-in gives.
    void useStandInOverlay()
    {
        // Both pointers are set before the chat opens, so the chat uses this overlay as it is.
        serverFaqOverlay = zelvo::test::runTask(ApiCaller::shared().getLatestFAQ());
        ASSERT_TRUE(serverFaqOverlay && !serverFaqOverlay->items.isEmpty());
        localFaqConfig = ServerFAQManager::parseLocalAsset();
        ASSERT_TRUE(localFaqConfig);
    }

    // Pushes the chat as the home screen does.
    AvatarChatScreen *open()
    {
        Route *route = Navigator::instance().push(AvatarChatScreen::makeRoute());
        // screen is a QPointer and becomes null once the route's screen is deleted; answered()
        // depends on that.
        screen = qobject_cast<AvatarChatScreen *>(route->screen());
        watch(screen);
        QObject::connect(screen, &AvatarChatScreen::isProcessingChanged, &observer, [this] {
            // answerEndedAt is set only when processing turns off, so it holds the end of the
            // latest answer.
            if (!screen->isProcessing())
                answerEndedAt = clock.elapsedMs();
        });
        spin();
        return screen;
    }
    // Kept apart from open so that a screen never pushed on the navigator can be watched too; the
    // observer is the context of every connection.
    void watch(AvatarChatScreen *chat)
    {
        QObject::connect(chat->typewriter(), &ZelvoMarkdownTypewriterController::lineSent, &observer,
                         [this](const ZelvoMarkdownLine &line) {
                             lines.push_back({clock.elapsedMs(), line.message, line.replace, line.spacingBefore});
                         });
        QObject::connect(chat->zelvoController(), &ZelvoAnimationController::changed, &observer, [this, chat] {
            // A change that leaves no current animation adds nothing to plays.
            if (chat->zelvoController()->currentAnimation())
                plays.push_back(*chat->zelvoController()->currentAnimation());
        });
    }
    void send(const QString &text)
    {
        screen->setInputText(text);
        // Called as the UI would, then one spin, so the user's line and the start of processing
        // are visible on return without the clock moving.
        screen->onSendMessage();
        spin();
    }

    // Due timers run and the answers under way come in, the clock standing still.
    void spin()
    {
        clock.runDue();
        // Event processing is bounded to 5 ms of real time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.settle();
    }
    void runFor(qint64 ms)
    {
        // Advances in steps of at most 100 ms, spinning before each step and once at the end;
        // runFor(250) steps by 100, 100 and 50 and spins four times, and a zero or negative value
        // only spins once.
        const qint64 end = clock.elapsedMs() + ms;
        while (clock.elapsedMs() < end) {
            spin();
            clock.advanceBy(std::min<qint64>(100, end - clock.elapsedMs()));
        }
        spin();
    }
    // Moves the clock to exactly `ms` after the start.
    void runUntil(qint64 ms)
    {
        // A time already passed does nothing, not even a spin.
        if (ms > clock.elapsedMs())
            runFor(ms - clock.elapsedMs());
    }

    static QString tr(const char *key) { return Utils::getString(QString::fromLatin1(key)); }
    static QString zelvoLine(const QString &answer)
    {
        return AvatarChatScreen::mascotEmoji + QStringLiteral(" **Zelvo:** ") + answer;
    }
    // Keeps only Zelvo's lines, which start with the mascot emoji; the user's echoes start with
    // the bold label instead.
    std::vector<ChatLine> answers() const
    {
        std::vector<ChatLine> out;
        for (const auto &line : lines)
            if (line.text.startsWith(AvatarChatScreen::mascotEmoji))
                out.push_back(line);
        return out;
    }
    qint64 typedAt(const QString &text) const
    {
        // Exact text match; the first match wins, and -1 means the text was never typed.
        for (const auto &line : lines)
            if (line.text == text)
                return line.atMs;
        return -1;
    }
    // The time of the first change of the chips after `fromMs`, or -1.
    qint64 chipsSetAt(qint64 fromMs) const
    {
        // The bound is inclusive, and changes that cleared the chips are skipped.
        for (const auto &[at, chips] : chipChanges)
            if (at >= fromMs && !chips.isEmpty())
                return at;
        return -1;
    }
    // Must follow open, since it connects to the current screen only.
    void recordChips()
    {
        QObject::connect(screen, &AvatarChatScreen::suggestionsChanged, &observer,
                         [this] { chipChanges.emplace_back(clock.elapsedMs(), screen->suggestions()); });
    }

    zelvo::test::VirtualScheduler clock;
    zelvo::test::BackendProcess backend;
    zelvo::test::FakeDesktopServices desktop;
    QTemporaryDir boxFolder;
    QObject observer;
    QPointer<AvatarChatScreen> screen;
    std::vector<ChatLine> lines;
    std::vector<AvatarAnimation> plays;
    std::vector<std::pair<qint64, QStringList>> chipChanges;
    // When the thinking row last ended.
    qint64 answerEndedAt = -1;
};
