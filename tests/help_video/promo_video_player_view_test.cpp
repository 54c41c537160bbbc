// The help-video page playing our own first-connection video offscreen in real time: the cue
// at its time, the page closing by itself at the end, the waiting caller going on; and a video
// that cannot be played closing its page at once.
#include "core/utils/translations.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/help_video/video_media_loader.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

// Links in the application's static QML module so the engine can resolve the root view's imports.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

extern "C" VideoMedia *zelvomesh_video_media_create();

namespace {

// A caller that waits for the video, as the private-server screen does.
QCoro::Task<> watch(PromoVideoType type, bool &done, bool *shown = nullptr)
{
    // The awaited result says whether the video was shown; shown is optional, and done is set only
    // after play has finished.
    const bool wasShown = co_await PromoVideoPlayer::play(type);
    if (shown)
        *shown = wasShown;
    done = true;
}

// A media the test moves by hand: its clock runs on while the event loop is held up, as a real
// player's own threads do.
class HandMedia final : public VideoMedia {
public:
    // The most recently created media, so a test can drive the one the page opened; release clears
    // it, so it never points at a deleted object.
    static inline HandMedia *last = nullptr;
    static VideoMedia *create() { return last = new HandMedia; }

    // The destructor is private, so release is the only way the player can free this media.
    void release() override
    {
        if (last == this)
            last = nullptr;
        delete this;
    }
    // Only the event callbacks are kept; the URL and the rest are ignored because the test sets
    // status and position by hand.
    void open(QObject *, const QUrl &, double, Events events) override { m_events = std::move(events); }
    void play() override { m_playing = true; }
    // Records every position the player resumes at, then reports itself playing again from there
    // with its status reset to other, which the held-up test checks.
    void resumeAt(qint64 positionMs) override
    {
        resumedAt << positionMs;
        m_status = Status::other;
        m_position = positionMs;
        m_playing = true;
    }
    void setPlaybackRate(double) override {}
    Status status() const override { return m_status; }
    bool playing() const override { return m_playing; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return 4000; }
    QMediaPlayer *player() const override { return nullptr; }

    void load() { change(Status::loaded); }
    // Moves the clock and fires the progressed callback, as one tick of a real player would.
    void playTo(qint64 positionMs)
    {
        m_position = positionMs;
        if (auto progressed = m_events.progressed)
            progressed();
    }
    // Ends at the full 4000 ms duration unless an earlier position is given, then reports the
    // ended status.
    void end(qint64 positionMs = 4000)
    {
        m_position = positionMs;
        m_playing = false;
        change(Status::ended);
    }

    QList<qint64> resumedAt;

private:
    ~HandMedia() = default;
    void change(Status status)
    {
        m_status = status;
        if (auto changed = m_events.statusChanged)
            changed(status);
    }
    Events m_events;
    Status m_status = Status::other;
    bool m_playing = false;
    qint64 m_position = 0;
};

// Builds the whole root view in a 400 x 720 window, in US English, with the source tree's assets
// and the application's fonts, so the video page is pushed and drawn as in the app.
class PromoVideoPlayerView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Fonts::loadApplicationFonts();
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        // Sizes are read from the window's current size, so layout follows the 400 x 720 resize.
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});
        QQmlComponent component(&engine, MyApp::rootView());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
    }
    // The navigator is cleared before the root view goes, and the asset root and locale are
    // restored, because one test points the assets at a temporary folder.
    void TearDown() override
    {
        Navigator::instance().clear();
        root.reset();
        size_utils::reset();
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::overrideSystemLocaleName(std::nullopt);
    }

    // The page on top of the navigator when it is a video player, else null.
    static PromoVideoPlayer *shownPlayer()
    {
        Route *top = Navigator::instance().top();
        return top ? qobject_cast<PromoVideoPlayer *>(top->screen()) : nullptr;
    }

    // Polls every 20 ms while letting events run, and checks once more at the end so a condition
    // met at the deadline still counts.
    static bool waitUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(PromoVideoPlayerView, OurVideoPlaysWithItsCuesAndClosesAtItsEnd)
{
    bool done = false;
    bool shown = false;
    // The task is kept in a local so the caller stays alive; the page is already on the navigator
    // when play first suspends, as the next check relies on.
    QCoro::Task<> caller = watch(PromoVideoType::connected, done, &shown);
    PromoVideoPlayer *player = shownPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->video(), QStringLiteral("assets/videos/you-are-connected.mp4"));
    ASSERT_EQ(player->subtitles().size(), 2);

    ASSERT_TRUE(waitUntil([&] { return player->ready(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return player->subtitleText() == QStringLiteral("You're connected."); }, 3000));
    // The first cue must appear at a play position between 200 and 1800 ms, and the second cue
    // only once the position has reached 1900 ms.
    const qint64 firstCueAt = player->player()->position();
    EXPECT_GE(firstCueAt, 200);
    EXPECT_LE(firstCueAt, 1800);
    ASSERT_TRUE(waitUntil([&] { return player->subtitleText().startsWith(QStringLiteral("Your traffic")); }, 4000));
    EXPECT_GE(player->player()->position(), 1900);
    EXPECT_FALSE(done);

    // At the end the page closes by itself and the caller goes on.
    QPointer<PromoVideoPlayer> watched(player);
    ASSERT_TRUE(waitUntil([&] { return done; }, 8000));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Navigator::instance().depth(), 0);
    // The page is deleted a little after it is popped, so the test waits 50 ms before checking the
    // pointer.
    QTest::qWait(50);
    EXPECT_FALSE(watched);
}

TEST_F(PromoVideoPlayerView, AVideoThatRanOnUnseenWhileTheEventLoopWasHeldUpPlaysOnFromWhatWasShown)
{
    // Swaps in the hand-driven media; the real factory is put back at the test's end.
    VideoMediaLoader::useFactory(&HandMedia::create);
    bool done = false;
    bool shown = false;
    QCoro::Task<> caller = watch(PromoVideoType::connected, done, &shown);
    ASSERT_TRUE(waitUntil([] { return HandMedia::last; }, 2000));
    HandMedia *media = HandMedia::last;
    media->load();
    media->playTo(100);
    media->playTo(300);
    // Held up for seconds after the first frames: the media reached its end meanwhile, and the
    // end's own message comes once more after the page went back.
    media->end();
    media->end(300);
    QTest::qWait(50);
    EXPECT_FALSE(done);
    EXPECT_EQ(media->resumedAt, (QList<qint64>{300, 300}));
    // A shorter hold-up is only a missed frame or two.
    media->playTo(1000);
    media->playTo(1900);
    media->playTo(2900);
    media->playTo(3900);
    media->end();
    ASSERT_TRUE(waitUntil([&] { return done; }, 2000));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Navigator::instance().depth(), 0);
    VideoMediaLoader::useFactory(&zelvomesh_video_media_create);
}

TEST_F(PromoVideoPlayerView, SpeedButtonsToggleAndSkipCloses)
{
    bool done = false;
    QCoro::Task<> caller = watch(PromoVideoType::zelvodetails, done);
    PromoVideoPlayer *player = shownPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntil([&] { return player->ready(); }, 10000));
    // Tapping speed 1 selects 1.5x, tapping it again clears the choice (-1) and returns to 1.0x,
    // and speed 2 plays at 2.0x.
    player->tapSpeed(1);
    EXPECT_EQ(player->selectedSpeed(), 1);
    EXPECT_DOUBLE_EQ(player->player()->playbackRate(), 1.5);
    player->tapSpeed(1);
    EXPECT_EQ(player->selectedSpeed(), -1);
    EXPECT_DOUBLE_EQ(player->player()->playbackRate(), 1.0);
    player->tapSpeed(2);
    EXPECT_DOUBLE_EQ(player->player()->playbackRate(), 2.0);

    // Skipping closes the page and lets the waiting caller go on without waiting for the end.
    player->skip();
    ASSERT_TRUE(waitUntil([&] { return done; }, 2000));
    EXPECT_EQ(Navigator::instance().depth(), 0);
}

TEST_F(PromoVideoPlayerView, AVideoThatCannotBePlayedClosesItsPage)
{
    // A file with the video's name but no video in it, in a temporary asset root; TearDown
    // restores the real root.
    QTemporaryDir assets;
    ASSERT_TRUE(QDir().mkpath(assets.filePath(QStringLiteral("assets/videos"))));
    QFile broken(assets.filePath(QStringLiteral("assets/videos/you-are-connected.mp4")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video at all");
    broken.close();
    Assets::setRoot(assets.path());

    bool done = false;
    QCoro::Task<> caller = watch(PromoVideoType::connected, done);
    ASSERT_TRUE(shownPlayer());
    // That root holds no subtitle files, so the page has no cues.
    EXPECT_TRUE(shownPlayer()->subtitles().isEmpty());
    // The page gives up only after its open timeout, so the wait allows two seconds beyond it.
    ASSERT_TRUE(waitUntil([&] { return done; }, PromoVideoPlayer::openTimeoutMs + 2000));
    EXPECT_EQ(Navigator::instance().depth(), 0);
}

TEST_F(PromoVideoPlayerView, WithoutItsMediaLibraryThePageClosesAsForAVideoThatCannotBeOpened)
{
    // No media linked in, and no media library beside this program.
    VideoMediaLoader::useFactory(nullptr);
    bool done = false;
    // shown starts true so the test proves that play itself reported the video as not shown.
    bool shown = true;
    QCoro::Task<> caller = watch(PromoVideoType::connected, done, &shown);
    ASSERT_TRUE(shownPlayer());
    // Closing happens later, not inside play's first step.
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitUntil([&] { return done; }, 2000));
    EXPECT_FALSE(shown);
    EXPECT_EQ(Navigator::instance().depth(), 0);
    VideoMediaLoader::useFactory(&zelvomesh_video_media_create);
}

} // namespace
