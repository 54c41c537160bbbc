// The help-video player's media on Qt Multimedia: the media library (data/app_video.so), and
// linked into the tests.
#include "screens/help_video/video_media.h"

#include <QMediaPlayer>
#include <QObject>

namespace {

class QtVideoMedia final : public VideoMedia {
public:
    QtVideoMedia() : m_player(new QMediaPlayer) {}

    void release() override
    {
        m_events = {};
        m_player->disconnect();
        m_player->stop();
        // Released from within the player's own signals too: both go once the event is over.
        QObject::connect(m_player, &QObject::destroyed, [this] { delete this; });
        m_player->deleteLater();
    }

    void open(QObject *videoOutput, const QUrl &source, double rate, Events events) override
    {
        m_events = std::move(events);
        m_player->setVideoOutput(videoOutput);
        m_player->setPlaybackRate(rate);
        // Each event is copied before it runs: it may release the media.
        QObject::connect(m_player, &QMediaPlayer::positionChanged, m_player, [this] { progressed(); });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this] { progressed(); });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this] {
            if (auto changed = m_events.statusChanged)
                changed(status());
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (auto failed = m_events.failed)
                                 failed(text);
                         });
        m_player->setSource(source);
    }

    void play() override { m_player->play(); }
    void resumeAt(qint64 positionMs) override
    {
        // At the end play() starts over from the beginning: the position is set after it.
        m_player->play();
        m_player->setPosition(positionMs);
    }
    void setPlaybackRate(double rate) override { m_player->setPlaybackRate(rate); }

    Status status() const override
    {
        switch (m_player->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
            return Status::loaded;
        case QMediaPlayer::EndOfMedia:
            return Status::ended;
        case QMediaPlayer::InvalidMedia:
            return Status::invalid;
        default:
            return Status::other;
        }
    }

    bool playing() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }
    QMediaPlayer *player() const override { return m_player; }

private:
    ~QtVideoMedia() = default;

    void progressed()
    {
        if (auto progressed = m_events.progressed)
            progressed();
    }

    QMediaPlayer *m_player;
    Events m_events;
};

} // namespace

extern "C" Q_DECL_EXPORT VideoMedia *zelvomesh_video_media_create() { return new QtVideoMedia; }
