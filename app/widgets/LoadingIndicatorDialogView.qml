// The modal progress dialog: a spinner above its message.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property LoadingIndicatorDialogScreen screen

    Rectangle {
        id: panel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -25
        width: Math.min(parent.width - 80, 280)
        height: Math.min(column.implicitHeight, view.height * 0.6)
        color: Theme.gray900
        radius: 4
        clip: true

        Column {
            id: column
            width: parent.width
            topPadding: 16

            ProgressSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            StandardText {
                width: parent.width
                padding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.screen.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
