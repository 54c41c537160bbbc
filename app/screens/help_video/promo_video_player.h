#pragma once
// The full-page help-video player: one of the type's videos chosen at random, subtitles in the
// user's language, a skip control, three playback speeds; it closes itself at the end of the
// video, on skip, and when the video cannot be opened or played (its callers go on then).
//
// Other screens open it with PromoVideoPlayer::play(type), which ends when the page has closed
// and tells whether the video was shown: played to its end or skipped by the user.

#include "core/base/scheduler.h"
#include "shell/screen_state.h"
#include "screens/help_video/subtitles.h"
#include "screens/help_video/video_media.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

enum class PromoVideoType { different, zelvodetails, connected };

class PromoVideoPlayer : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    Q_PROPERTY(int selectedSpeed READ selectedSpeed NOTIFY selectedSpeedChanged)

public:
    // Longest wait for the video to open before the page gives up.
    static constexpr qint64 openTimeoutMs = 10000;
    // The media plays on its own threads: a position this far past the last one the page showed
    // means the event loop was held up and the part between was never drawn.
    static constexpr qint64 unseenJumpMs = 1000;
    // How often a video goes back to what the page last showed: a hold-up takes up to three (the
    // media's end and its echoes after the hold-up); a media whose clock jumps by itself would
    // otherwise never end.
    static constexpr int maxRewinds = 8;

    explicit PromoVideoPlayer(PromoVideoType type);
    ~PromoVideoPlayer() override;

    // Opens the player as a page over the navigator; ends when the page has closed, with true
    // when the video was shown to its end or skipped by the user.
    static QCoro::Task<bool> play(PromoVideoType type);
    static Route *makeRoute(PromoVideoType type);

    static QStringList videosOf(PromoVideoType type);
    // The subtitle file of a video asset, within the language folder; empty when it has none.
    static QString subtitleFileOf(const QString &video);
    // The speed of a speed button: 1.2, 1.5, 2.0 for 0, 1, 2.
    static double speedOf(int button);

    PromoVideoType type() const { return m_type; }
    QString video() const { return m_video; }
    QUrl source() const;
    bool ready() const { return m_ready; }
    QString subtitleText() const { return m_subtitleText; }
    const QList<Subtitle> &subtitles() const { return m_subtitles; }
    // The selected speed button (0 to 2), -1 for none.
    int selectedSpeed() const { return m_selectedSpeed; }
    // The media player, while a video is open (its library is loaded with the first video).
    QMediaPlayer *player() const { return m_media ? m_media->player() : nullptr; }

    // The view's video output: playback starts once it is there.
    Q_INVOKABLE void attachVideoOutput(QObject *videoOutput);
    Q_INVOKABLE void skip();
    Q_INVOKABLE void tapSpeed(int button);

signals:
    void readyChanged();
    void subtitleTextChanged();
    void selectedSpeedChanged();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void startPlayer();
    void handleVideoUpdate();
    bool atEnd() const;
    void giveUp(const QString &why);
    void release();

    PromoVideoType m_type;
    QString m_video;
    QList<Subtitle> m_subtitles;
    QString m_subtitleText;
    VideoMedia *m_media = nullptr;
    QPointer<QObject> m_videoOutput;
    bool m_ready = false;
    bool m_skipRequested = false;
    bool m_gaveUp = false;
    bool m_closing = false;
    qint64 m_shownPosition = 0;
    int m_rewinds = 0;
    // Gone back after the media ran on unseen: its end is no end until it plays again.
    bool m_resuming = false;
    int m_selectedSpeed = -1;
    zelvo::Timer m_openTimer;
};
