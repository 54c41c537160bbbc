/*
 * Plays one randomly picked help video of a type as a page, with subtitles where a file for it
 * exists and three speed buttons, and tells play's caller whether it was shown. Media comes from
 * VideoMediaLoader once the page is mounted and the view's video output is attached, in either
 * order. handleVideoUpdate is the one place that watches progress: it rewinds to the last shown
 * position when playback jumps ahead unseen, up to maxRewinds, and removes the route with true on
 * an end or skip and false after giveUp. A single-shot timer bounds the open and each rewind,
 * calling giveUp when it runs out.
 */
#include "screens/help_video/promo_video_player.h"

#include "shell/assets.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "screens/help_video/video_media_loader.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcHelpVideo, "zelvo.helpvideo")

namespace {

// Tells an awaiting caller that a route has left the navigator.
class RouteClosed : public QObject {
    Q_OBJECT
public:
    // closed is set before done fires, so a close that happens during push is seen without waiting
    // for the signal.
    bool closed = false;
    bool shown = false;
    void close(bool wasShown)
    {
        closed = true;
        shown = wasShown;
        emit done();
    }
signals:
    void done();
};

} // namespace

PromoVideoPlayer::PromoVideoPlayer(PromoVideoType type) : m_type(type)
{
    const QStringList videos = videosOf(type);
    // Picks one entry at random, e.g. one of three paths for the "different" type; a single-entry
    // type always gets its one video.
    m_video = videos.value(int(QRandomGenerator::global()->bounded(qint64(videos.size()))));
}

PromoVideoPlayer::~PromoVideoPlayer() { release(); }

QStringList PromoVideoPlayer::videosOf(PromoVideoType type)
{
    switch (type) {
    case PromoVideoType::different:
        return {QStringLiteral("assets/videos/zelvo_different.mp4"), QStringLiteral("assets/videos/zelvo_different-2.mp4"),
                QStringLiteral("assets/videos/zelvo-diff-final.mp4")};
    case PromoVideoType::zelvodetails:
        return {QStringLiteral("assets/videos/zelvo-diff-final.mp4")};
    case PromoVideoType::connected:
        return {QStringLiteral("assets/videos/you-are-connected.mp4")};
    }
    return {};
}

QString PromoVideoPlayer::subtitleFileOf(const QString &video)
{
    static const QStringList withSubtitles = {QStringLiteral("zelvo_different"), QStringLiteral("zelvo_different-2"),
                                              QStringLiteral("zelvo-diff-final"), QStringLiteral("you-are-connected")};
    const QString prefix = QStringLiteral("assets/videos/");
    const QString suffix = QStringLiteral(".mp4");
    if (!video.startsWith(prefix) || !video.endsWith(suffix))
        return {};
    // E.g. "assets/videos/you-are-connected.mp4" gives "you-are-connected", hence
    // "you-are-connected.srt"; paths outside the folder, not ending in .mp4, or not in the list
    // get none.
    const QString name = video.mid(prefix.size(), video.size() - prefix.size() - suffix.size());
    return withSubtitles.contains(name) ? name + QStringLiteral(".srt") : QString();
}

double PromoVideoPlayer::speedOf(int button)
{
    static constexpr double speeds[] = {1.2, 1.5, 2.0};
    // Buttons 0, 1 and 2 give 1.2, 1.5 and 2.0; -1 for no button, and any other value, give normal
    // speed.
    return button >= 0 && button < 3 ? speeds[button] : 1.0;
}

Route *PromoVideoPlayer::makeRoute(PromoVideoType type)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.HelpVideo"), QStringLiteral("PromoVideoPlayerView")),
                     new PromoVideoPlayer(type));
}

QCoro::Task<bool> PromoVideoPlayer::play(PromoVideoType type)
{
    // The coroutine frame owns the watcher while the popped callback holds only a QPointer, so a
    // pop after play has returned touches nothing.
    auto closed = std::make_unique<RouteClosed>();
    QPointer<RouteClosed> watcher(closed.get());
    Route *route = makeRoute(type);
    // A page removed from outside closes with no result: not shown.
    route->onPopped([watcher](const QVariant &result) {
        if (watcher)
            watcher->close(result.toBool());
    });
    Navigator::instance().push(route);
    // The route may close during push; then closed is already set, and waiting for done would
    // never end.
    if (!closed->closed)
        co_await qCoro(closed.get(), &RouteClosed::done);
    co_return closed->shown;
}

QUrl PromoVideoPlayer::source() const { return Assets::url(m_video); }

void PromoVideoPlayer::onMounted()
{
    const QString subtitleFile = subtitleFileOf(m_video);
    if (!subtitleFile.isEmpty())
        m_subtitles = Subtitles::load(subtitleFile);
    QPointer<PromoVideoPlayer> self(this);
    // If the media has not reported loaded within openTimeoutMs, the page gives up and closes with
    // false.
    m_openTimer.startSingleShot(openTimeoutMs, [self] {
        if (self && !self->m_ready)
            self->giveUp(QStringLiteral("the video did not open in time"));
    });
    startPlayer();
}

void PromoVideoPlayer::onDisposed()
{
    m_openTimer.stop();
    release();
}

void PromoVideoPlayer::release()
{
    // exchange clears the pointer first, so a second call, such as onDisposed followed by the
    // destructor, does nothing.
    if (VideoMedia *media = std::exchange(m_media, nullptr))
        media->release();
}

void PromoVideoPlayer::attachVideoOutput(QObject *videoOutput)
{
    m_videoOutput = videoOutput;
    startPlayer();
}

void PromoVideoPlayer::startPlayer()
{
    // The view may be made before the page mounts, or after.
    if (!mounted() || !m_videoOutput || m_media || m_closing)
        return;
    m_media = VideoMediaLoader::create();
    if (!m_media) {
        // As for a video that cannot be opened, once the page is up.
        QPointer<PromoVideoPlayer> self(this);
        // Deferred through the timer with zero delay instead of giving up inside this call.
        m_openTimer.startSingleShot(0, [self] {
            if (self)
                self->giveUp(QStringLiteral("the media library is missing"));
        });
        return;
    }
    VideoMedia::Events events;
    events.statusChanged = [this](VideoMedia::Status status) {
        if (status == VideoMedia::Status::invalid) {
            giveUp(QStringLiteral("the video cannot be read"));
        } else if (status == VideoMedia::Status::loaded && !m_ready) {
            m_ready = true;
            m_openTimer.stop();
            emit readyChanged();
            m_media->play();
        }
        handleVideoUpdate();
    };
    events.progressed = [this] { handleVideoUpdate(); };
    events.failed = [this](const QString &why) { giveUp(why); };
    // The chosen speed is passed at open, so a button tapped before the media existed still takes
    // effect.
    m_media->open(m_videoOutput.data(), source(), speedOf(m_selectedSpeed), std::move(events));
}

void PromoVideoPlayer::giveUp(const QString &why)
{
    qCWarning(lcHelpVideo).noquote() << "Help video" << m_video << "closed:" << why;
    // Giving up closes like a skip but makes the route's result false.
    m_gaveUp = true;
    m_skipRequested = true;
    handleVideoUpdate();
}

bool PromoVideoPlayer::atEnd() const
{
    // Ended either by status or by being paused at or past a known duration.
    return m_media->status() == VideoMedia::Status::ended
           || (!m_media->playing() && m_media->duration() > 0 && m_media->position() >= m_media->duration());
}

void PromoVideoPlayer::handleVideoUpdate()
{
    if (m_closing)
        return;
    // The unseen-jump check runs only on ready media and not after a skip.
    if (m_media && m_ready && !m_skipRequested) {
        const qint64 position = m_media->position();
        // The end the media reached unseen may come only after the hold-up (its message waited in
        // the event loop), when the position already is back.
        const bool endedUnseen = atEnd() && m_media->duration() - m_shownPosition > unseenJumpMs;
        // Example: shown up to 10000 ms and the media reports more than 10000 plus unseenJumpMs,
        // so it resumes at 10000; once the rewinds reach maxRewinds, jumps are accepted as they
        // come.
        if ((position - m_shownPosition > unseenJumpMs || endedUnseen) && m_rewinds < maxRewinds) {
            if (!m_resuming)
                qCInfo(lcHelpVideo).noquote() << "Help video" << m_video << "went on unseen from" << m_shownPosition
                                              << "to" << position << "ms: playing it again from there";
            ++m_rewinds;
            m_resuming = true;
            QPointer<PromoVideoPlayer> self(this);
            // Each rewind gets the same time limit as the open.
            m_openTimer.startSingleShot(openTimeoutMs, [self] {
                if (self && self->m_resuming)
                    self->giveUp(QStringLiteral("the video did not play again in time"));
            });
            m_media->resumeAt(m_shownPosition);
            return;
        }
        // The shown position only grows, so a rewind target never moves back.
        m_shownPosition = std::max(m_shownPosition, position);
        // Resuming ends once the media plays again short of the end, which also cancels the
        // rewind's timer.
        if (m_resuming && m_media->playing() && m_media->status() != VideoMedia::Status::ended) {
            m_resuming = false;
            m_openTimer.stop();
        }
    }
    // No end counts while a rewind is pending, so an ended status from before the rewind cannot
    // close the page.
    const bool ended = m_media && m_ready && !m_resuming && atEnd();
    if (m_skipRequested || ended) {
        // m_closing turns every later event into a no-op, so the route is removed at most once;
        // its result is true unless giveUp ran.
        m_closing = true;
        release();
        if (mounted() && route())
            Navigator::instance().remove(route(), !m_gaveUp);
        return;
    }
    if (!m_media)
        return;
    // Subtitles follow the media position; the signal fires only when the cue text changes.
    const QString cue = Subtitles::textAt(m_subtitles, m_media->position());
    if (cue != m_subtitleText) {
        m_subtitleText = cue;
        emit subtitleTextChanged();
    }
}

void PromoVideoPlayer::skip()
{
    m_skipRequested = true;
    handleVideoUpdate();
}

void PromoVideoPlayer::tapSpeed(int button)
{
    if (button < 0 || button > 2)
        return;
    // Tapping the selected button again clears it to -1, normal speed.
    m_selectedSpeed = m_selectedSpeed == button ? -1 : button;
    emit selectedSpeedChanged();
    if (m_media)
        m_media->setPlaybackRate(speedOf(m_selectedSpeed));
}

#include "promo_video_player.moc"
