// The connected or the paused card: the server scene (left half pauses or uses, right half
// destroys), the mascot scene and the typed message.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantServer

Flickable {
    id: card
    required property PrivateServerSequences server
    property bool connected: true
    readonly property real screenHeight: height

    contentHeight: column.height
    clip: true

    Column {
        id: column
        width: card.width
        Item { width: 1; height: card.screenHeight * 0.035 }
        Item {
            objectName: card.connected ? "connectedServerScene" : "pausedServerScene"
            width: card.width
            height: card.screenHeight * 0.35
            Accessible.role: Accessible.Button
            Accessible.name: Strings.get(card.connected ? "pause_server" : "use_server")
            ZelvoAnimationWidget {
                anchors.fill: parent
                controller: card.server.serverController
                disableTouch: true
            }
            TapArea {
                anchors.fill: parent
                onTapped: (mouse) => card.server.serverSceneTapped(mouse.x, width)
            }
        }
        Item { width: 1; height: card.screenHeight * 0.024 }
        Item {
            width: card.width
            height: card.screenHeight * 0.183
            ZelvoAnimationWidget {
                objectName: "cardMascot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: card.connected ? parent.width : 250
                height: parent.height
                controller: card.server.vmController
                disableTouch: card.connected
            }
        }
        Item { width: 1; height: card.screenHeight * 0.07 }
        ZelvoMarkdownTypewriter {
            objectName: "cardTypewriter"
            x: 16
            width: card.width - 32
            height: Math.max(120, card.screenHeight * 0.3)
            controller: card.server.typewriter
            charactersPerSecond: 120
            fontSize: 22
            showFades: true
            onLinkTap: (target) => card.server.cardLinkTapped(target)
        }
        Item { width: 1; height: 144 }
    }
}
