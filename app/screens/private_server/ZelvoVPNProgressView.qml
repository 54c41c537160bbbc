// The start progress: the current message fading out and in, over the ring that fills, and the
// way out of the start.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.PrivateServer

Item {
    id: view
    required property ZelvoVPNScreen screen

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 16

        StandardText {
            objectName: "startMessage"
            width: parent.width - 32
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.weight: Font.Light
            color: "white"
            text: view.screen.message
            opacity: view.screen.messageOpacity
            Behavior on opacity { NumberAnimation { duration: 1000 } }
        }

        Canvas {
            id: ring
            objectName: "progressRing"
            readonly property real value: Math.min(1, Math.max(0, view.screen.progress))
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            onValueChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                const r = width / 2 - 3
                ctx.reset()
                ctx.lineWidth = 4
                ctx.strokeStyle = Qt.rgba(0x49 / 255, 0xC5 / 255, 0xC3 / 255, 60 / 255)
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.strokeStyle = "#49C5C3"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * value)
                ctx.stroke()
            }
            Accessible.role: Accessible.ProgressBar
            Accessible.name: Math.round(value * 100) + " %"
        }

        Item { width: 1; height: 48 }

        AnimatedButton {
            objectName: "cancelStart"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.get("cancel")
            buttonWidth: 160
            buttonHeight: 40
            gradientColors: ["transparent", "transparent"]
            borderColor: "white"
            borderWidth: 1
            boxShadow: ({ color: "transparent", blur: 0, x: 0, y: 0 })
            isEnabled: !view.screen.cancelling
            action: () => view.screen.tapCancelStart()
        }
    }
}
