// The tray icon's menu where the platform shows none of its own: a popup window of its items.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Window {
    id: popup
    required property TrayMenu menu
    readonly property int rowHeight: 34

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: 168
    // Known before the first layout: the menu is placed by its size when it opens.
    height: popup.menu.labels.length * rowHeight + 12
    color: "#2A2D3E"

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#3E4357"
        border.width: 1
    }

    Column {
        id: items
        y: 6
        width: parent.width

        Repeater {
            model: popup.menu.labels
            delegate: Rectangle {
                id: row
                required property string modelData
                required property int index
                objectName: "trayMenuItem_" + modelData
                width: items.width
                height: popup.rowHeight
                color: area.containsMouse ? "#3E4357" : "transparent"
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData
                Accessible.onPressAction: popup.menu.choose(index)

                StandardText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: popup.menu.choose(row.index)
                }
            }
        }
    }
}
