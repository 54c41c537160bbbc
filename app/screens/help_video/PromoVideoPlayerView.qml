// The help-video page: the video at 16:9 with its subtitle line below, the skip control at the
// top right (shown from the start) and the three speed buttons at the bottom.
import QtQuick
import QtMultimedia
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.HelpVideo

Rectangle {
    id: view
    required property PromoVideoPlayer screen
    color: Theme.gray900

    Rectangle {
        anchors.fill: parent
        color: Theme.blackAt60Percent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 24

        VideoOutput {
            id: output
            objectName: "videoOutput"
            width: parent.width
            height: width * 9 / 16
            fillMode: VideoOutput.PreserveAspectFit
            Component.onCompleted: view.screen.attachVideoOutput(output)
            // A tap on the video does nothing.
            MouseArea { anchors.fill: parent }
        }

        Item {
            width: parent.width
            height: 220
            StandardText {
                // The shadow: the same line offset by (1, 1) in black at 54 %.
                x: subtitle.x + 1
                y: subtitle.y + 1
                width: subtitle.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 28
                font.weight: Font.Medium
                color: "#8A000000"
                text: subtitle.text
            }
            StandardText {
                id: subtitle
                objectName: "subtitle"
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 28
                font.weight: Font.Medium
                color: "white"
                text: view.screen.subtitleText
            }
        }
    }

    SafeTapGestureDetector {
        objectName: "skip"
        accessibleName: skipText.text
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 16
        anchors.rightMargin: 16
        width: skipText.implicitWidth + 16
        height: skipText.implicitHeight + 8
        action: () => view.screen.skip()
        StandardText {
            id: skipText
            anchors.centerIn: parent
            color: "white"
            font.weight: Font.Bold
            text: Strings.get("skip")
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        spacing: 8
        Repeater {
            model: ["1.2x", "1.5x", "2x"]
            delegate: Rectangle {
                id: speed
                required property string modelData
                required property int index
                readonly property bool selected: view.screen.selectedSpeed === index
                objectName: "speed" + index
                width: label.implicitWidth + 48
                height: 40
                radius: 20
                color: selected ? "white" : "transparent"
                border.color: "white"
                Accessible.role: Accessible.CheckBox
                Accessible.name: modelData
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: view.screen.tapSpeed(index)
                StandardText {
                    id: label
                    anchors.centerIn: parent
                    color: speed.selected ? "#141414" : "white"
                    text: speed.modelData
                }
                TapArea {
                    anchors.fill: parent
                    onTapped: view.screen.tapSpeed(speed.index)
                }
            }
        }
    }
}
