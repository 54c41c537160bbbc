// A framed box that shows a choice (or its "tap to select" text) and opens the picker on a tap.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

SafeTapGestureDetector {
    id: choice
    property string text: ""
    // What is chosen here: the control's name, the choice shown its description.
    property string label: ""
    property bool chosen: false
    property string iconPath: "assets/images/icons/expand_more.svg"
    width: parent ? parent.width : 200
    height: 48
    accessibleName: label !== "" ? label : text
    Accessible.description: label !== "" ? text : ""

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: 1
        border.color: choice.chosen ? "#49C5C3" : "#66F1F0F1"

        StandardText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: icon.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            color: choice.chosen ? "#F1F0F1" : "#99F1F0F1"
            font.pixelSize: 14
            text: choice.text
        }
        CustomImageView {
            id: icon
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            svgPath: choice.iconPath
            imageWidth: 18
            imageHeight: 18
            color: "#F1F0F1"
        }
    }
}
