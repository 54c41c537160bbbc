// A circular progress spinner with a track.
import QtQuick

Item {
    id: spinner
    property color trackColor: "#FFBD59"
    property color indicatorColor: "#342F40"
    property real strokeWidth: 4
    implicitWidth: 36
    implicitHeight: 36

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            const r = Math.min(width, height) / 2 - spinner.strokeWidth / 2
            ctx.reset()
            ctx.lineWidth = spinner.strokeWidth
            ctx.strokeStyle = spinner.trackColor
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = spinner.indicatorColor
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, Math.PI / 4)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1400
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
