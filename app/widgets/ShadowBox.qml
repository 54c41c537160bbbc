// A soft box shadow behind a rounded box: rings of fading colour stand in for the blur.
import QtQuick

Item {
    id: shadow
    // {color, blur, x, y}
    property var spec: null
    property real radius: 0
    visible: spec !== null && spec !== undefined
    readonly property int rings: 6
    readonly property real blur: visible ? spec.blur : 0

    Repeater {
        model: shadow.visible ? shadow.rings : 0
        delegate: Rectangle {
            required property int index
            readonly property real grow: shadow.blur * (shadow.rings - index) / shadow.rings / 2
            x: shadow.spec.x - grow
            y: shadow.spec.y - grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            color: Qt.rgba(shadow.spec.color.r, shadow.spec.color.g, shadow.spec.color.b,
                           shadow.spec.color.a * 2 / (shadow.rings + 1))
        }
    }
}
