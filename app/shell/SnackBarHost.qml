// The visible snack bar of the root's messenger.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Item {
    id: host
    height: bar.item ? bar.item.height : 0
    visible: SnackBarMessenger.visible

    // Made while a snack bar shows, so the start-up frames lay out no text for it.
    Loader {
        id: bar
        width: parent.width
        active: SnackBarMessenger.visible
        sourceComponent: Rectangle {
            width: bar.width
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
}
