// The shared confirmation dialog.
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
        color: "#F1F0F1"

        Column {
            id: column
            width: parent.width
            topPadding: 24

            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: view.screen.title
            }
            Item { width: 1; height: 16 }
            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                text: view.screen.message
            }
            Item { width: 1; height: 16 }
            Rectangle { width: parent.width; height: 0.7; color: "#338A8793" }
            Row {
                width: parent.width
                height: 40

                SafeTapGestureDetector {
                    objectName: "cancelAction"
                    accessibleName: view.screen.cancelLabel
                    width: (parent.width - 4) / 2
                    height: parent.height
                    action: () => view.screen.cancel()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#1E192C"
                        text: view.screen.cancelLabel
                    }
                }
                Item {
                    width: 4
                    height: 40
                    Rectangle { anchors.centerIn: parent; width: 0.7; height: parent.height; color: "#338A8793" }
                }
                SafeTapGestureDetector {
                    objectName: "confirmAction"
                    accessibleName: view.screen.confirmLabel
                    width: (parent.width - 4) / 2
                    height: parent.height
                    action: () => view.screen.confirm()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#C31111"
                        text: view.screen.confirmLabel
                    }
                }
            }
        }
    }
}
