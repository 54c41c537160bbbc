// A dark alert dialog: title, message and text buttons at the end.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property AlertDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 340)
        height: column.implicitHeight
        radius: 20
        color: "#2A2D3E"

        Column {
            id: column
            width: parent.width
            padding: 24
            spacing: 16

            StandardText {
                width: parent.width - 48
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.Medium
                color: "white"
                text: view.screen.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StandardText {
                width: parent.width - 48
                visible: text !== ""
                wrapMode: Text.Wrap
                color: Theme.gray200
                text: view.screen.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // The buttons at the end in one line when they fit, else one under the other; a
            // label too long for the dialog wraps.
            Grid {
                id: actions
                readonly property real available: parent.width - 48
                readonly property real oneLine: view.screen.buttons.reduce(
                    (sum, button) => sum + labelMetrics.advanceWidth(button.label) + 24 + 8, -8)
                anchors.right: parent.right
                anchors.rightMargin: 24
                columns: oneLine <= available ? Math.max(1, view.screen.buttons.length) : 1
                horizontalItemAlignment: Grid.AlignRight
                spacing: 8
                FontMetrics {
                    id: labelMetrics
                    font.family: Theme.montserrat
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: view.screen.buttons
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        width: label.width + 24
                        height: Math.max(40, label.height + 16)
                        radius: 20
                        color: tap.pressed ? "#3A3E55" : "transparent"
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.onPressAction: view.screen.press(index)
                        Keys.onReturnPressed: view.screen.press(index)
                        StandardText {
                            id: label
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, actions.available - 24)
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.weight: Font.DemiBold
                            color: "#57B5F7"
                            text: modelData.label
                        }
                        TapArea {
                            id: tap
                            anchors.fill: parent
                            onTapped: view.screen.press(index)
                        }
                    }
                }
            }
        }
    }
}
