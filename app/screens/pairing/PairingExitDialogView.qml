// The pairing screen's exit dialog: "cancel" stays, "exit" leaves the pairing screen.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property ConfirmDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 340)
        height: column.implicitHeight
        radius: 20
        color: "#F1F0F1"

        Column {
            id: column
            width: parent.width
            padding: 24
            spacing: 16

            StandardText {
                width: parent.width - 48
                wrapMode: Text.Wrap
                color: "black"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: view.screen.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StandardText {
                width: parent.width - 48
                wrapMode: Text.Wrap
                color: "black"
                text: view.screen.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                spacing: 24
                SafeTapGestureDetector {
                    objectName: "exitCancel"
                    accessibleName: view.screen.cancelLabel
                    width: cancelText.implicitWidth + 16
                    height: 40
                    action: () => view.screen.cancel()
                    StandardText {
                        id: cancelText
                        anchors.centerIn: parent
                        color: "black"
                        text: view.screen.cancelLabel
                    }
                }
                SafeTapGestureDetector {
                    objectName: "exitConfirm"
                    accessibleName: view.screen.confirmLabel
                    width: exitText.implicitWidth + 16
                    height: 40
                    action: () => view.screen.confirm()
                    StandardText {
                        id: exitText
                        anchors.centerIn: parent
                        color: "#DE3745"
                        font.weight: Font.Bold
                        text: view.screen.confirmLabel
                    }
                }
            }
        }
    }
}
