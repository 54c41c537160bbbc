// The visible toast of the root navigator's overlay layer: an information banner at the top.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Item {
    id: host
    height: toast.item ? toast.item.height + 24 : 0
    visible: ToastMessenger.visible

    // Made while a toast shows, so the start-up frames lay out no text for it.
    Loader {
        id: toast
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: parent.width - 32
        active: ToastMessenger.visible
        sourceComponent: Rectangle {
            id: banner
            objectName: "toast"
            width: toast.width
            height: label.implicitHeight + 24
            radius: height / 2
            color: "#2A2D3E"
            border.color: "#57B5F7"
            border.width: 1
            Accessible.role: Accessible.AlertMessage
            Accessible.name: label.text

            Rectangle {
                id: dot
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: "#57B5F7"
            }
            StandardText {
                id: label
                anchors.left: dot.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: ToastMessenger.text
            }
            MouseArea {
                anchors.fill: parent
                onClicked: ToastMessenger.hideCurrent()
            }
        }
    }
}
