#pragma once
// The owner's handle on a mascot player: what should play, as an AvatarAnimation. The player
// follows its notifications and its asset events.

#include "avatar_animation.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

class ZelvoAnimationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owners make their controller in C++")
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)

public:
    explicit ZelvoAnimationController(QObject *parent = nullptr);

    void play(AvatarAnimation animation);
    // Loads the animation's file without playing it.
    void preloadAsset(AvatarAnimation animation);
    void goToSleep() { play(AvatarAnimation::isSleeping); }
    // basicLaugh now; bigLaugh and the callback 1.5 s later while the touch lasts.
    void startLaughSequence(std::function<void()> onBigLaugh);
    // The touch has ended.
    void setUserTouching() { m_laughing = false; }
    void dispose();

    std::optional<QString> currentAsset() const { return m_currentAsset; }
    std::optional<AvatarAnimation> currentAnimation() const { return m_currentAnimation; }
    bool isPlaying() const { return m_playing; }
    bool isLaughing() const { return m_laughing; }
    bool isDisposed() const { return m_disposed; }

signals:
    // The change notifier's listeners.
    void changed();
    // The asset stream: a file path, delivered after the call that sent it.
    void assetSent(const QString &asset);

private:
    void sendAsset(const QString &asset);
    void notify();

    std::optional<QString> m_currentAsset;
    std::optional<AvatarAnimation> m_currentAnimation;
    bool m_playing = false;
    bool m_laughing = false;
    bool m_disposed = false;
};
