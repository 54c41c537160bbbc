// The start tab: a drop-down of home and VPN, cancel and confirm.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Settings

Item {
    id: view
    required property DefaultTabDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(280, parent.width - 80)
        height: column.implicitHeight
        radius: 24
        color: "#F1F0F1"

        Column {
            id: column
            width: parent.width
            topPadding: 24
            spacing: 0

            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: Strings.get("select_default_tab")
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 16 }
            ComboBox {
                id: combo
                objectName: "defaultTabChoice"
                x: 24
                width: parent.width - 48
                height: 44
                model: view.screen.options
                currentIndex: view.screen.choice
                onActivated: (index) => { view.screen.choice = index }
                font.family: Theme.montserrat
                font.pixelSize: 14
                Accessible.name: Strings.get("select_default_tab")
                contentItem: StandardText {
                    leftPadding: 14
                    verticalAlignment: Text.AlignVCenter
                    color: "#1E192C"
                    text: combo.displayText
                }
                background: Rectangle {
                    radius: 12
                    color: "white"
                    border.color: "#C9C7CC"
                }
                delegate: ItemDelegate {
                    objectName: "defaultTabOption_" + index
                    width: combo.width
                    highlighted: combo.highlightedIndex === index
                    contentItem: StandardText {
                        color: "#1E192C"
                        text: modelData
                    }
                }
            }
            Item { width: 1; height: 20 }
            Rectangle { width: parent.width; height: 0.7; color: "#338A8793" }
            Row {
                width: parent.width
                height: 44

                SafeTapGestureDetector {
                    objectName: "defaultTabCancel"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("cancel")
                    action: () => view.screen.cancel()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#1E192C"
                        text: Strings.get("cancel")
                    }
                }
                Item {
                    width: 4
                    height: parent.height
                    Rectangle { anchors.centerIn: parent; width: 0.7; height: parent.height; color: "#338A8793" }
                }
                SafeTapGestureDetector {
                    objectName: "defaultTabConfirm"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("confirm")
                    action: () => view.screen.confirm()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#1C7ED6"
                        font.weight: Font.DemiBold
                        text: Strings.get("confirm")
                    }
                }
            }
        }
    }
}
