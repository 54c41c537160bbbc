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
                Accessible.role: Accessible.Heading
                Accessible.name: text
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
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 16 }
            Rectangle { width: parent.width; height: 0.7; color: "#338A8793" }
            // The two actions; a label too long for its half wraps and the row grows.
            Row {
                width: parent.width
                height: Math.max(40, cancelLabel.height + 16, confirmLabel.height + 16)

                SafeTapGestureDetector {
                    objectName: "cancelAction"
                    accessibleName: view.screen.cancelLabel
                    width: (parent.width - 4) / 2
                    height: parent.height
                    action: () => view.screen.cancel()
                    StandardText {
                        id: cancelLabel
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 16)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        color: "#1E192C"
                        text: view.screen.cancelLabel
                    }
                }
                Item {
                    width: 4
                    height: parent.height
                    Rectangle { anchors.centerIn: parent; width: 0.7; height: parent.height; color: "#338A8793" }
                }
                SafeTapGestureDetector {
                    objectName: "confirmAction"
                    accessibleName: view.screen.confirmLabel
                    width: (parent.width - 4) / 2
                    height: parent.height
                    action: () => view.screen.confirm()
                    StandardText {
                        id: confirmLabel
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 16)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        color: "#C31111"
                        text: view.screen.confirmLabel
                    }
                }
            }
        }
    }
}
