/*
 * Maps each AvatarAnimation value to three strings through one fixed table indexed by the enum's
 * value: a name, a file below the animation folder and a state-machine input. It also tells from
 * those strings whether an animation or a file belongs to the server-creation set. all() lists
 * every value in table order.
 */
#include "avatar_animation.h"

#include <QList>
#include <array>

namespace {

struct Row {
    const char *name;
    const char *file;
    const char *input;
};

// Row i describes enum value i, so the rows must keep the enum's order and match its 29 values.
// Several rows share a file and differ only in the input they switch on.
constexpr std::array<Row, 29> kRows{{
    {"wave", "zelvo-actions", "leftArm"},
    {"hipHand", "zelvo-states", "hipHand"},
    {"happyEyes", "zelvo-actions", "happyEyes"},
    {"leftArm", "zelvo-actions", "leftArm"},
    {"bothArms", "zelvo-actions", "bothArms"},
    {"rightArm", "zelvo-actions", "rightArm"},
    {"yes", "zelvo-actions", "yes"},
    {"basicLaugh", "zelvo-actions", "basicLaugh"},
    {"bigLaugh", "zelvo-actions", "bigLaugh"},
    {"isSleeping", "zelvo-sleeping", "isSleeping"},
    {"pointUpLeft", "zelvo-pointing", "upLeft"},
    {"pointUpRight", "zelvo-pointing", "upRight"},
    {"pointDownLeft", "zelvo-pointing", "downLeft"},
    {"pointDownRight", "zelvo-pointing", "downRight"},
    {"isStretching", "zelvo-streching", "isStretching"},
    {"vmDrone", "creating_vm/1-drone", "drone"},
    {"vmUnboxing", "creating_vm/2-unboxing", "unboxing"},
    {"vmSpark", "creating_vm/3-spark", "spark"},
    {"vmMagnifying", "creating_vm/4-magnifying__glass", "glassMagni"},
    {"vmBuildingPc", "creating_vm/5-buildingpc", "buildingPC"},
    {"vmChecking", "creating_vm/6-checking_the_computer", "pucker"},
    {"vmPcAnimation", "creating_vm/6a-pcAnimation", "pcAnimation"},
    {"vmReady", "creating_vm/7-pc_pronto", "reflection"},
    {"explosion", "connection/explosion", "explosion"},
    {"serverConnectedTNT", "connection/serverConnectedTNT", "cloudTNT"},
    {"zelvoMeditate", "connection/zelvo-meditate", "meditate"},
    {"serverDisconnectedTNT", "connection/serverDisconnectedTNT", "cloudTNTInternet"},
    {"disconnectingServer", "connection/disconnectingServer", "disconnecting"},
    {"reconnectingServer", "connection/reconnectingServer", "reconnecting"},
}};

// at() throws std::out_of_range for a value past the last row instead of reading beyond the table.
const Row &row(AvatarAnimation animation) { return kRows.at(std::size_t(animation)); }

} // namespace

namespace AvatarAnimations {

QString name(AvatarAnimation animation) { return QString::fromLatin1(row(animation).name); }
QString file(AvatarAnimation animation) { return QString::fromLatin1(row(animation).file); }
QString input(AvatarAnimation animation) { return QString::fromLatin1(row(animation).input); }

bool isVmAnimation(AvatarAnimation animation)
{
    // True for the eight values whose names begin with vm; contains() is case-sensitive, so no
    // other current name matches.
    return name(animation).contains(QLatin1String("vm"));
}

bool isVmFile(const QString &file)
{
    // Matches by path: every vm row's file lies under creating_vm/.
    return file.contains(QLatin1String("creating_vm"));
}

const QList<AvatarAnimation> &all()
{
    // Built once, on the first call, by casting each table index back to the enum.
    static const QList<AvatarAnimation> values = [] {
        QList<AvatarAnimation> list;
        for (std::size_t i = 0; i < kRows.size(); ++i)
            list.append(AvatarAnimation(i));
        return list;
    }();
    return values;
}

} // namespace AvatarAnimations
