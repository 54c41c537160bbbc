#pragma once
// What the mascot and the scenes can play: each value names its file (below the animation
// folder, without extension) and the state-machine input that plays it.

#include <QString>

enum class AvatarAnimation {
    wave,
    hipHand,
    happyEyes,
    leftArm,
    bothArms,
    rightArm,
    yes,
    basicLaugh,
    bigLaugh,
    isSleeping,
    pointUpLeft,
    pointUpRight,
    pointDownLeft,
    pointDownRight,
    isStretching,
    vmDrone,
    vmUnboxing,
    vmSpark,
    vmMagnifying,
    vmBuildingPc,
    vmChecking,
    vmPcAnimation,
    vmReady,
    explosion,
    serverConnectedTNT,
    zelvoMeditate,
    serverDisconnectedTNT,
    disconnectingServer,
    reconnectingServer,
};

namespace AvatarAnimations {

QString name(AvatarAnimation animation);
QString file(AvatarAnimation animation);
QString input(AvatarAnimation animation);
// Server-creation animations play until the next play; the others end after 3 s.
bool isVmAnimation(AvatarAnimation animation);
bool isVmFile(const QString &file);
// Every value in order, for tables and the gallery.
const QList<AvatarAnimation> &all();

} // namespace AvatarAnimations
