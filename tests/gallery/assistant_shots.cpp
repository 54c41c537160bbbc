// The assistant's voice and face: the typewriter, the mascot in its animations and the two
// server-creation scenes.
#include "gallery.h"

#include "core/utils/translations.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"

namespace {

// Draws the mascot 360 px high from y 120, with the animation's name as a caption 40 px above the
// bottom. Both mascot and caption come in as context properties.
const QByteArray kMascotScene = R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets
Rectangle {
    color: "#1E192C"
    ZelvoAnimationWidget {
        objectName: "mascot"
        controller: mascot
        y: 120
        width: parent.width
        height: 360
    }
    StandardText {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        text: caption
        font.pixelSize: 18
    }
}
)";

void mascot(gallery::Stage &stage, AvatarAnimation animation, qint64 afterMs)
{
    auto *controller = stage.keep(new ZelvoAnimationController);
    // Played before the scene loads, so afterMs counts from the start of the animation.
    controller->play(animation);
    stage.load(kMascotScene, {{QStringLiteral("mascot"), QVariant::fromValue<QObject *>(controller)},
                              {QStringLiteral("caption"), AvatarAnimations::name(animation)}});
    stage.advance(afterMs);
}

// At charactersPerSecond 100, the 1400 ms shot has time for about 140 characters and the 8000 ms
// shot for about 800.
const QByteArray kTypewriterScene = R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets
Rectangle {
    color: "#1E192C"
    ZelvoMarkdownTypewriter {
        anchors.fill: parent
        anchors.margins: 24
        controller: typewriter
        charactersPerSecond: 100
        fontSize: 22
    }
}
)";

// Puts a heading, bold, italic, a list and a link in one message, so a single shot shows each of
// these forms.
const QString kMessage = QStringLiteral(
    "## Your private server\n\nI am setting up **your own server** in *Germany*. It takes about a minute:\n\n"
    "- a fresh machine\n- your keys\n- a tunnel only you use\n\nRead [how it works](https://zelvomesh.example/help).");

void typewriter(gallery::Stage &stage, qint64 afterMs, const QString &temporary = {})
{
    auto *controller = stage.keep(new ZelvoMarkdownTypewriterController);
    // The scene loads before anything is queued, unlike the mascot, which starts playing before
    // its scene loads.
    stage.load(kTypewriterScene, {{QStringLiteral("typewriter"), QVariant::fromValue<QObject *>(controller)}});
    controller->enqueue(QStringLiteral("Hello, I am **Zelvo**."));
    // Queued after the greeting on the same controller.
    controller->enqueue(kMessage);
    // With an empty temporary, the default, no override message is set.
    if (!temporary.isEmpty())
        controller->setOverrideMessage(temporary);
    stage.advance(afterMs);
}

// Splices the view's type name into the QML text. The name must be a type the imports provide, or
// load throws. Each widget is centred and given the isoCode DE.
void scene(gallery::Stage &stage, const char *view, qint64 afterMs)
{
    stage.load(QByteArray(R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets
Rectangle {
    color: "#1E192C"
    )") + view + R"( {
        anchors.centerIn: parent
        isoCode: "DE"
    }
}
)");
    stage.advance(afterMs);
}

} // namespace

// The three typewriter shots differ only in virtual time, except that the last one also sets a
// translated override message.
ZELVO_GALLERY_SHOT("typewriter-typing", [](gallery::Stage &s) { typewriter(s, 1400); });
ZELVO_GALLERY_SHOT("typewriter-complete", [](gallery::Stage &s) { typewriter(s, 8000); });
ZELVO_GALLERY_SHOT("typewriter-temporary-text", [](gallery::Stage &s) { typewriter(s, 3000, Utils::getString("laugh_animation_chat")); });
// mascot-idle plays the same wave animation as mascot-wave, but shown at 3600 ms instead of 500.
ZELVO_GALLERY_SHOT("mascot-idle", [](gallery::Stage &s) { mascot(s, AvatarAnimation::wave, 3600); });
ZELVO_GALLERY_SHOT("mascot-wave", [](gallery::Stage &s) { mascot(s, AvatarAnimation::wave, 500); });
ZELVO_GALLERY_SHOT("mascot-both-arms", [](gallery::Stage &s) { mascot(s, AvatarAnimation::bothArms, 500); });
ZELVO_GALLERY_SHOT("mascot-big-laugh", [](gallery::Stage &s) { mascot(s, AvatarAnimation::bigLaugh, 600); });
ZELVO_GALLERY_SHOT("mascot-hip-hand", [](gallery::Stage &s) { mascot(s, AvatarAnimation::hipHand, 800); });
ZELVO_GALLERY_SHOT("mascot-sleeping", [](gallery::Stage &s) { mascot(s, AvatarAnimation::isSleeping, 1500); });
ZELVO_GALLERY_SHOT("mascot-point-up-left", [](gallery::Stage &s) { mascot(s, AvatarAnimation::pointUpLeft, 600); });
ZELVO_GALLERY_SHOT("mascot-stretching", [](gallery::Stage &s) { mascot(s, AvatarAnimation::isStretching, 1500); });
ZELVO_GALLERY_SHOT("mascot-meditate", [](gallery::Stage &s) { mascot(s, AvatarAnimation::zelvoMeditate, 1000); });
// The server shots reuse the mascot scene with the server animations, each shown at its own time.
ZELVO_GALLERY_SHOT("server-checking", [](gallery::Stage &s) { mascot(s, AvatarAnimation::vmChecking, 1000); });
ZELVO_GALLERY_SHOT("server-ready", [](gallery::Stage &s) { mascot(s, AvatarAnimation::vmReady, 700); });
ZELVO_GALLERY_SHOT("server-connected", [](gallery::Stage &s) { mascot(s, AvatarAnimation::serverConnectedTNT, 1000); });
// Drone delivery is shown at 1000 and 4200 ms and unboxing at 1600 ms, all on the same centred
// scene.
ZELVO_GALLERY_SHOT("drone-delivery-de-arriving", [](gallery::Stage &s) { scene(s, "DroneDeliveryWidget", 1000); });
ZELVO_GALLERY_SHOT("drone-delivery-de-arrived", [](gallery::Stage &s) { scene(s, "DroneDeliveryWidget", 4200); });
ZELVO_GALLERY_SHOT("unboxing-de", [](gallery::Stage &s) { scene(s, "UnboxingWithFlagWidget", 1600); });
