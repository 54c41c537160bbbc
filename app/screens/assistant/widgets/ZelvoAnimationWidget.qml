// The mascot player: the controller's file with its state machine; a drag held on the mascot
// makes it laugh (bigLaugh after 1.5 s, release at the end of the drag).
import QtQuick
import QtQuick.Controls
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: root

    required property ZelvoAnimationController controller
    property int fit: ZelvoLottieItem.Contain
    property bool disableTouch: false
    readonly property ZelvoAnimationWidgetState state: player

    signal bigLaugh()
    signal release()

    implicitWidth: 180
    implicitHeight: 180

    ZelvoAnimationWidgetState {
        id: player
        controller: root.controller
        disableTouch: root.disableTouch
        onBigLaugh: root.bigLaugh()
        onRelease: root.release()
    }

    ZelvoLottieItem {
        id: art
        objectName: "zelvoAnimation"
        anchors.fill: parent
        source: player.shownAsset
        fit: root.fit
        visible: status === ZelvoLottieItem.Ready
        onInitialized: player.onAnimationInit(art)
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: art.status === ZelvoLottieItem.Loading
    }

    component Panel: Rectangle {
        property alias text: label.text
        property alias busy: spinner.visible
        anchors.fill: parent
        radius: 12
        color: "#1E192C"
        Column {
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                id: spinner
                anchors.horizontalCenter: parent.horizontalCenter
                running: visible
            }
            StandardText {
                id: label
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }

    Panel {
        objectName: "zelvoLoading"
        visible: art.status === ZelvoLottieItem.Null
        busy: true
        text: "Loading Zelvo..."
    }

    Panel {
        objectName: "zelvoFallback"
        visible: art.status === ZelvoLottieItem.Error
        busy: false
        // the animation symbol
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2 - 40
            text: "\u25B6"
            color: "white"
            font.pixelSize: 24
        }
        text: "Animation in progress..."
    }

    DragHandler {
        objectName: "zelvoDrag"
        target: null
        enabled: player.touchEnabled
        onActiveChanged: active ? player.dragStarted() : player.dragFinished()
        onCanceled: player.dragFinished()
    }

    Accessible.role: Accessible.Animation
    Accessible.name: "Zelvo"
}
