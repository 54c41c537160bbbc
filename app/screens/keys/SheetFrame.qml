// A bottom sheet's frame: the dark panel at the bottom with its drag handle, moving up with the
// on-screen keyboard; the content goes into its column.
import QtQuick

Item {
    id: frame
    default property alias content: column.data
    property real sidePadding: 16

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
        height: Math.min(frame.height - 40, column.implicitHeight + 40)
        radius: 20
        color: "#1E192C"

        // Swallows taps so that they do not reach the barrier.
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 140
            height: 5
            radius: 3
            color: "#33F1F0F1"
        }

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 24
            anchors.bottomMargin: 16
            contentHeight: column.implicitHeight
            clip: true
            Column {
                id: column
                x: frame.sidePadding
                width: parent.width - 2 * frame.sidePadding
                spacing: 0
            }
        }
    }
}
