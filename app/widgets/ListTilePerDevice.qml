// The device card: icon, name and address, and what the device does as an exit node
// (DeviceCard says which).
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Rectangle {
    id: tile
    required property deviceCard card
    property color backgroundColor: "#1D2031"
    // The card can be tapped: it shows a forward arrow and emits tapped.
    property bool tappable: false
    signal tapped(string deviceID)

    x: 8
    width: (parent ? parent.width : 400) - 16
    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    radius: 12
    color: backgroundColor
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: card.title
    Accessible.description: card.subtitle
    activeFocusOnTab: tappable

    CustomImageView {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        svgPath: "assets/images/icons/" + tile.card.icon + ".svg"
        imageWidth: 24
        imageHeight: 24
        color: "white"
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        // A long name or address wraps: the card grows rather than cut it off.
        StandardText {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 18
            text: tile.card.title
        }
        StandardText {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Qt.rgba(Theme.gray200.r, Theme.gray200.g, Theme.gray200.b, 0.6)
            text: tile.card.subtitle
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.card.trailing === "flag"
            source: visible ? tile.card.flag : ""
            width: 32
            height: 32
            sourceSize: Qt.size(32, 32)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.card.trailing === "exitCapable" || tile.card.trailing === "usingExitNode"
            readonly property bool using: tile.card.trailing === "usingExitNode"
            readonly property color tint: using || tile.card.broadcasts ? Theme.amber : "white"
            CustomImageView {
                anchors.horizontalCenter: parent.horizontalCenter
                svgPath: parent.using ? "assets/images/icons/route.svg" : "assets/images/icons/exit.svg"
                imageWidth: 20
                imageHeight: 20
                color: parent.tint
            }
            StandardText {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 8
                color: parent.using || tile.card.broadcasts ? Theme.amber : Theme.gray200
                text: parent.using ? Strings.get("using_exit_node_two_lines") : Strings.get("capable")
            }
        }
        CustomImageView {
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.tappable
            svgPath: "assets/images/icons/arrow_forward.svg"
            imageWidth: 16
            imageHeight: 16
            color: Theme.gray200
        }
    }
    TapArea {
        anchors.fill: parent
        enabled: tile.tappable
        onTapped: tile.tapped(tile.card.deviceID)
    }
    Keys.onReturnPressed: if (tappable) tapped(card.deviceID)
}
