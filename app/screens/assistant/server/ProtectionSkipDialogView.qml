// Skip the protection choice: just once, always, or not.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantServer

Item {
    id: view
    required property ProtectionSkipDialog screen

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
            bottomPadding: 8

            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: Strings.get("skip_protection_choice")
            }
            Item { width: 1; height: 16 }
            StandardText {
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                text: Strings.get("skip_choice_explanation")
            }
            Item { width: 1; height: 16 }
            Repeater {
                model: [
                    { key: "just_once", name: "skipJustOnce", act: () => view.screen.justOnce() },
                    { key: "always", name: "skipAlways", act: () => view.screen.always() },
                    { key: "cancel", name: "skipCancel", act: () => view.screen.cancel() }
                ]
                delegate: Column {
                    id: entry
                    required property var modelData
                    width: column.width
                    Rectangle { width: parent.width; height: 0.7; color: "#338A8793" }
                    SafeTapGestureDetector {
                        objectName: entry.modelData.name
                        accessibleName: Strings.get(entry.modelData.key)
                        width: parent.width
                        height: 44
                        action: entry.modelData.act
                        StandardText {
                            anchors.centerIn: parent
                            color: "#1E192C"
                            text: Strings.get(entry.modelData.key)
                        }
                    }
                }
            }
        }
    }
}
