// The confirmation that clears the recent regions, on the screen's dark colours.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property ConfirmDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(280, parent.width - 80)
        height: column.implicitHeight
        radius: 24
        color: "#10172A"

        Column {
            id: column
            width: parent.width
            topPadding: 24
            bottomPadding: 8
            spacing: 16

            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: view.screen.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                wrapMode: Text.Wrap
                color: "white"
                text: view.screen.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                height: 40
                spacing: 8
                SafeTapGestureDetector {
                    objectName: "cancelAction"
                    accessibleName: view.screen.cancelLabel
                    width: cancelText.implicitWidth + 24
                    height: parent.height
                    action: () => view.screen.cancel()
                    StandardText { id: cancelText; anchors.centerIn: parent; color: "white"; text: view.screen.cancelLabel }
                }
                SafeTapGestureDetector {
                    objectName: "confirmAction"
                    accessibleName: view.screen.confirmLabel
                    width: confirmText.implicitWidth + 24
                    height: parent.height
                    action: () => view.screen.confirm()
                    StandardText { id: confirmText; anchors.centerIn: parent; color: "#E53935"; text: view.screen.confirmLabel }
                }
            }
        }
    }
}
