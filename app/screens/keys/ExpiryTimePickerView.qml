// The expiry's time of day: hour and minute wheels.
import QtQuick
import QtQuick.Controls.Basic
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

Item {
    id: view
    required property ExpiryTimePicker screen

    component Wheel: Tumbler {
        id: wheel
        width: 72
        height: 160
        visibleItemCount: 5
        delegate: Component {
            StandardText {
                required property int index
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: "#F1F0F1"
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
                font.pixelSize: Math.abs(Tumbler.displacement) < 0.5 ? 26 : 18
                text: index < 10 ? "0" + index : "" + index
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 300)
        height: column.implicitHeight + 16
        radius: 24
        color: "#1E293B"

        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32

            StandardText {
                color: "#99F1F0F1"
                font.pixelSize: 12
                text: Strings.get("expiration_date")
            }
            StandardText {
                objectName: "pickedTimeText"
                topPadding: 4
                bottomPadding: 12
                color: "#F1F0F1"
                font.pixelSize: 24
                font.weight: Font.DemiBold
                text: view.screen.timeText
            }
            Rectangle { width: parent.width; height: 1; color: "#33F1F0F1" }
            Item {
                width: parent.width
                height: 176
                Rectangle {
                    anchors.centerIn: parent
                    width: 176
                    height: 36
                    radius: 18
                    color: "#3349C5C3"
                }
                Row {
                    anchors.centerIn: parent
                    Wheel {
                        objectName: "hourWheel"
                        model: 24
                        currentIndex: view.screen.hour
                        onCurrentIndexChanged: view.screen.hour = currentIndex
                    }
                    StandardText {
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#F1F0F1"
                        font.pixelSize: 26
                        text: ":"
                    }
                    Wheel {
                        objectName: "minuteWheel"
                        model: 60
                        currentIndex: view.screen.minute
                        onCurrentIndexChanged: view.screen.minute = currentIndex
                    }
                }
            }
            Row {
                anchors.right: parent.right
                height: 48
                spacing: 8
                SafeTapGestureDetector {
                    objectName: "timeCancelButton"
                    width: 88
                    height: 40
                    delay: 0
                    accessibleName: Strings.get("cancel")
                    action: () => view.screen.cancel()
                    StandardText { anchors.centerIn: parent; color: "#49C5C3"; text: Strings.get("cancel") }
                }
                SafeTapGestureDetector {
                    objectName: "timeOkButton"
                    width: 64
                    height: 40
                    delay: 0
                    accessibleName: Strings.get("ok")
                    action: () => view.screen.confirm()
                    StandardText { anchors.centerIn: parent; color: "#49C5C3"; font.weight: Font.DemiBold; text: Strings.get("ok") }
                }
            }
        }
    }
}
