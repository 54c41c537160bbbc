// The visible snack bar of the root's messenger.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Item {
    id: host
    height: bar.height
    visible: SnackBarMessenger.visible

    Rectangle {
        id: bar
        width: parent.width
        height: label.implicitHeight + 28
        color: "#323232"

        StandardText {
            id: label
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: SnackBarMessenger.text
            wrapMode: Text.Wrap
        }
    }
}
