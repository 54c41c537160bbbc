// The visible toast of the root navigator's overlay layer: an information banner at the top.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Item {
    id: host
    height: banner.height + 24
    visible: ToastMessenger.visible

    Rectangle {
        id: banner
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: parent.width - 32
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
