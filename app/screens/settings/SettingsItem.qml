// One row of the settings list: an icon, the text (and a line below it), an optional value on
// the right, behind the tap guard.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

SafeTapGestureDetector {
    id: item
    property string iconPath: ""
    property string text: ""
    property string subtitle: ""
    property string value: ""
    property color iconColor: "#57B5F7"
    property color textColor: Theme.gray200

    width: parent ? parent.width : 400
    height: Math.max(56, texts.implicitHeight + 24)
    accessibleName: item.text

    Rectangle {
        width: item.width
        height: item.height
        color: "transparent"

        CustomImageView {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            svgPath: item.iconPath
            imageWidth: 22
            imageHeight: 22
            color: item.iconColor
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: valueText.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            StandardText {
                width: parent.width
                wrapMode: Text.Wrap
                color: item.textColor
                font.pixelSize: 15
                text: item.text
            }
            StandardText {
                visible: item.subtitle !== ""
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.whiteAt60Percent
                font.pixelSize: 12
                text: item.subtitle
            }
        }
        StandardText {
            id: valueText
            anchors.right: chevron.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            color: "#57B5F7"
            font.pixelSize: 14
            font.weight: Font.Medium
            text: item.value
        }
        CustomImageView {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            svgPath: "assets/images/icons/chevron_right.svg"
            imageWidth: 16
            imageHeight: 16
            color: "#5A6478"
        }
    }
}
