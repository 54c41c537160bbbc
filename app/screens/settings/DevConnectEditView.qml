// The support screen: the setup record's fields (read only), the file log with its two buttons,
// and the save button.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Settings

Rectangle {
    id: view
    required property DevConnectEdit screen
    color: "#10172A"

    component LogButton: SafeTapGestureDetector {
        id: button
        property string label: ""
        width: 150
        height: 40
        accessibleName: label
        Rectangle {
            width: button.width
            height: button.height
            radius: 6
            color: "#2B3A5C"
            StandardText {
                anchors.centerIn: parent
                font.pixelSize: 13
                font.weight: Font.Medium
                text: button.label
            }
        }
    }

    StandardCentralizedAppBar {
        id: bar
        color: "#10172A"
        title: "Zelvo Network Setup Response"
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
    }

    Flickable {
        id: body
        objectName: "setupRecordList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        contentHeight: column.implicitHeight + 72
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: body.width
            spacing: 10

            StandardText {
                visible: !view.screen.hasRecord
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.gray200
                text: "No current network: there is no setup record to show."
            }
            Repeater {
                model: view.screen.fields
                delegate: Column {
                    objectName: "setupField_" + index
                    width: column.width
                    spacing: 3
                    StandardText {
                        color: Theme.whiteAt60Percent
                        font.pixelSize: 11
                        text: modelData.label
                    }
                    TextField {
                        width: parent.width
                        readOnly: true
                        // The private key arrives as dots already; nothing to reveal or copy.
                        selectByMouse: !modelData.obscured
                        text: modelData.value
                        // Long keys show from their start.
                        onTextChanged: cursorPosition = 0
                        color: Theme.gray200
                        font.family: Theme.montserrat
                        font.pixelSize: 13
                        padding: 8
                        background: Rectangle { radius: 6; color: "#1A2440" }
                        Accessible.name: modelData.label
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: "#2B3A5C" }
            StandardText {
                font.weight: Font.Bold
                text: "Logs"
            }
            Rectangle {
                width: parent.width
                height: 200
                radius: 6
                color: "#0B1020"
                border.color: "#2B3A5C"
                Flickable {
                    id: logBox
                    objectName: "logBox"
                    anchors.fill: parent
                    anchors.margins: 8
                    contentWidth: width
                    contentHeight: logText.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Text {
                        id: logText
                        objectName: "logText"
                        width: logBox.width
                        wrapMode: Text.WrapAnywhere
                        font.family: Theme.robotoMono
                        font.pixelSize: 12
                        color: "#C9D1E4"
                        text: view.screen.logText
                    }
                }
            }
            Row {
                id: logButtons
                width: parent.width
                // Two buttons of 150 with equal gaps; in a narrower window they share what is left.
                readonly property real buttonWidth: Math.min(150, (width - 24) / 2)
                spacing: (width - 2 * buttonWidth) / 3
                leftPadding: spacing
                LogButton {
                    objectName: "refreshLogs"
                    width: logButtons.buttonWidth
                    label: "Refresh Logs"
                    action: () => view.screen.refreshLogs()
                }
                LogButton {
                    objectName: "shareLogs"
                    width: logButtons.buttonWidth
                    label: "Share Logs"
                    action: () => view.screen.tapShareLogs()
                }
            }
        }
    }

    SafeTapGestureDetector {
        objectName: "saveSetupRecord"
        visible: view.screen.hasRecord
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 56
        height: 56
        accessibleName: Strings.get("save")
        action: () => view.screen.saveForm()
        Rectangle {
            width: 56
            height: 56
            radius: 16
            color: "#57B5F7"
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/save.svg"
                imageWidth: 24
                imageHeight: 24
                color: "#10172A"
            }
        }
    }
}
