// The server warning over everything: the mascot, the typed text and, for a warning that does
// not block, the close button. It fades in.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property WarningOverlay screen

    objectName: "warningOverlay"
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 300 } }

    // Taps on the page itself do not reach the barrier.
    MouseArea { anchors.fill: parent }

    Column {
        anchors.fill: parent
        anchors.bottomMargin: closeButton.visible ? closeButton.height + 32 : 16

        Item { width: 1; height: 32 }
        WarningOverlayMascot {
            id: mascot
            objectName: "warningMascot"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: Math.min(parent.width * 0.5, 200)
            voice: view.screen.voice
        }
        Item { width: 1; height: 24 }
        WarningOverlayMessage {
            objectName: "warningMessage"
            x: 16
            width: parent.width - 32
            height: parent.height - 32 - mascot.height - 24
            voice: view.screen.voice
            charactersPerSecond: view.screen.typingSpeed
            fontSize: view.screen.textSize
            onLinkTapped: (link) => view.screen.openLink(link)
        }
    }

    AnimatedButton {
        id: closeButton
        objectName: "warningClose"
        visible: !view.screen.blocking
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        text: Strings.get("close")
        gradientColors: ["#FFA726", "#FB8C00"]
        radius: 12
        fontSize: 14
        buttonHeight: 48
        // The screen's width less 32, never wider than the window (narrower than the screen).
        buttonWidth: Math.min(Theme.screenWidth(), view.width > 0 ? view.width : Theme.screenWidth()) - 32
        boxShadow: Theme.standardShadow
        action: () => view.screen.dismiss()
    }
}
