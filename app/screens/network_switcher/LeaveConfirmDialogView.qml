// Leave this network? Cancel, or confirm and wait for the leave to end.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkSwitcher

Item {
    id: view
    required property LeaveConfirmDialog screen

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
                font.family: "Montserrat"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: Strings.get("leave_this_zelvo_network") + "?"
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
                font.family: "Montserrat"
                font.pixelSize: 14
                font.weight: Font.Normal
                text: Strings.get("leave_network_warning")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 16 }
            Rectangle { width: parent.width; height: 0.7; color: "#338A8793" }

            Item {
                visible: view.screen.leaving
                width: parent.width
                height: 40
                ProgressSpinner {
                    objectName: "leavingSpinner"
                    anchors.centerIn: parent
                    implicitWidth: 24
                    implicitHeight: 24
                    strokeWidth: 3
                    trackColor: "transparent"
                    indicatorColor: "#28C5EF"
                }
            }
            Row {
                visible: !view.screen.leaving
                width: parent.width
                height: 40

                SafeTapGestureDetector {
                    objectName: "cancelLeaveAction"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("cancel")
                    action: () => view.screen.cancel()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#1E192C"
                        font.pixelSize: 14
                        text: Strings.get("cancel")
                    }
                }
                Item {
                    width: 4
                    height: 40
                    Rectangle { anchors.centerIn: parent; width: 0.7; height: parent.height; color: "#338A8793" }
                }
                SafeTapGestureDetector {
                    objectName: "confirmLeaveAction"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("confirm")
                    action: () => view.screen.confirm()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#C31111"
                        font.pixelSize: 14
                        text: Strings.get("confirm")
                    }
                }
            }
        }
    }
}
