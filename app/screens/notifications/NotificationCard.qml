// One notification: its title, its text when it has one, its date and time, and a red dot on
// the right while it is unread. Tapping it does nothing.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Item {
    id: card
    property string heading: ""
    property string text: ""
    property string time: ""
    property bool showUnread: false

    implicitHeight: box.height

    Rectangle {
        id: box
        x: 16
        width: parent.width - 32
        height: content.implicitHeight + 28
        radius: 12
        color: "#1E2740"
        border.color: "#2C3654"
        border.width: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: card.heading

        Column {
            id: content
            x: 16
            y: 14
            width: parent.width - 32 - (dot.visible ? dot.width + 12 : 0)
            spacing: 6
            StandardText {
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                text: card.heading
            }
            StandardText {
                width: parent.width
                visible: card.text !== ""
                wrapMode: Text.Wrap
                color: Theme.gray200
                font.pixelSize: 13
                lineHeight: 1.15
                text: card.text
            }
            StandardText {
                width: parent.width
                color: Theme.whiteAt60Percent
                font.pixelSize: 11
                text: card.time
            }
        }

        Rectangle {
            id: dot
            objectName: "unreadDot"
            visible: card.showUnread
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#DE3745"
        }
    }
}
