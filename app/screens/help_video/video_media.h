#pragma once
// What the help-video player needs of a media player. Its implementation on Qt Multimedia
// (qt_video_media.cpp) is a library of its own, data/app_video.so beside the application code,
// loaded with the first video: the start-up loads neither Qt Multimedia nor the sound libraries
// under it.

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class QMediaPlayer;
class QObject;

class VideoMedia {
public:
    enum class Status { other, loaded, ended, invalid };
    struct Events {
        std::function<void(Status)> statusChanged;
        // The position or the playback state changed.
        std::function<void()> progressed;
        std::function<void(const QString &why)> failed;
    };

    // Ends the media through release().
    virtual void release() = 0;

    // Starts opening the source into the video output; the events follow on the event loop.
    virtual void open(QObject *videoOutput, const QUrl &source, double rate, Events events) = 0;
    virtual void play() = 0;
    // Plays on from the position (also once the media has ended).
    virtual void resumeAt(qint64 positionMs) = 0;
    virtual void setPlaybackRate(double rate) = 0;
    virtual Status status() const = 0;
    virtual bool playing() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    // The player underneath, for the tests and the gallery.
    virtual QMediaPlayer *player() const = 0;

protected:
    ~VideoMedia() = default;
};

// The media library's entry point: a new media, which ends through release().
using VideoMediaFactory = VideoMedia *(*)();
inline constexpr const char *kVideoMediaEntry = "zelvomesh_video_media_create";
inline constexpr const char *kVideoMediaLibraryFileName = "app_video.so";
