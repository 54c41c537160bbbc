// A card of the transfer screen: icon, title and a line under it; a tap opens its sheet.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

SafeTapGestureDetector {
    id: card
    property string title: ""
    property string detail: ""
    property string iconPath: ""
    x: 16
    width: parent ? parent.width - 32 : 200
    height: box.height
    accessibleName: title

    Rectangle {
        id: box
        width: parent.width
        height: texts.implicitHeight + 32
        radius: 16
        color: "#1E293B"
        border.width: 1
        border.color: "#3349C5C3"

        Rectangle {
            id: badge
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 22
            color: "#3349C5C3"
            CustomImageView {
                anchors.centerIn: parent
                svgPath: card.iconPath
                imageWidth: 22
                imageHeight: 22
                color: "#49C5C3"
            }
        }
        Column {
            id: texts
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: arrow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            StandardText {
                width: parent.width
                wrapMode: Text.Wrap
                color: "#F1F0F1"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                text: card.title
            }
            StandardText {
                width: parent.width
                visible: card.detail !== ""
                wrapMode: Text.Wrap
                color: "#B3F1F0F1"
                font.pixelSize: 12
                text: card.detail
            }
        }
        CustomImageView {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            svgPath: "assets/images/icons/arrow_forward.svg"
            imageWidth: 18
            imageHeight: 18
            color: "#99F1F0F1"
        }
    }
}
