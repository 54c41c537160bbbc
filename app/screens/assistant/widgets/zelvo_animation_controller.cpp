/*
 * Tracks which animation and file the mascot should show and whether it is playing. Changes are
 * announced through changed(), and file switches through assetSent(), which is posted to the
 * scheduler. Timed single shots end non-vm plays after 3 s and escalate a held laugh. Each one
 * checks through a QPointer and m_disposed that the controller still exists and is live.
 */
#include "zelvo_animation_controller.h"

#include "core/base/scheduler.h"

#include <QPointer>

namespace {

constexpr qint64 kPlayEndMs = 3000;
constexpr qint64 kBigLaughMs = 1500;

} // namespace

ZelvoAnimationController::ZelvoAnimationController(QObject *parent)
    : QObject(parent)
{
}

void ZelvoAnimationController::play(AvatarAnimation animation)
{
    if (m_disposed)
        return;
    const QString file = AvatarAnimations::file(animation);
    m_currentAnimation = animation;
    // A file is sent only when it differs from the current one, and in that case changed() is
    // emitted twice in one play.
    if (m_currentAsset != file) {
        m_currentAsset = file;
        sendAsset(file);
        notify();
    }
    m_playing = true;
    notify();
    if (AvatarAnimations::isVmAnimation(animation))
        return;
    // Falls 3 s after each play, whatever has been played since.
    QPointer<ZelvoAnimationController> self(this);
    zelvo::scheduler().singleShot(kPlayEndMs, [self] {
        if (!self || self->m_disposed)
            return;
        self->m_playing = false;
        self->m_currentAnimation.reset();
        self->notify();
    });
}

void ZelvoAnimationController::preloadAsset(AvatarAnimation animation)
{
    if (m_disposed)
        return;
    const QString file = AvatarAnimations::file(animation);
    // Unlike play(), this sends the file even when it is already current, and m_playing stays as
    // it was.
    m_currentAsset = file;
    m_currentAnimation = animation;
    sendAsset(file);
    notify();
}

void ZelvoAnimationController::startLaughSequence(std::function<void()> onBigLaugh)
{
    if (m_disposed)
        return;
    m_laughing = true;
    play(AvatarAnimation::basicLaugh);
    QPointer<ZelvoAnimationController> self(this);
    // Traced: basicLaugh plays at 0 s and bigLaugh at 1.5 s. Then basicLaugh's own 3 s end falls
    // at 3 s and clears the play.
    zelvo::scheduler().singleShot(kBigLaughMs, [self, onBigLaugh = std::move(onBigLaugh)] {
        // A controller disposed in the meantime plays nothing and calls nobody.
        if (!self || self->m_disposed || !self->m_laughing)
            return;
        self->play(AvatarAnimation::bigLaugh);
        if (onBigLaugh)
            onBigLaugh();
    });
}

void ZelvoAnimationController::dispose()
{
    m_disposed = true;
    m_laughing = false;
}

void ZelvoAnimationController::sendAsset(const QString &asset)
{
    QPointer<ZelvoAnimationController> self(this);
    zelvo::scheduler().post([self, asset] {
        if (self && !self->m_disposed)
            emit self->assetSent(asset);
    });
}

void ZelvoAnimationController::notify()
{
    if (!m_disposed)
        emit changed();
}
