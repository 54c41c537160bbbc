// The support access code, typed masked.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Settings

Item {
    id: view
    required property AccessCodeDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(280, parent.width - 80)
        height: column.implicitHeight
        radius: 24
        color: "#1D2031"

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
                font.pixelSize: 18
                font.weight: Font.Medium
                text: Strings.get("confirmation_required")
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 16 }
            StandardText {
                x: 24
                color: Theme.gray200
                font.pixelSize: 12
                text: Strings.get("enter_code")
            }
            Item { width: 1; height: 6 }
            CustomTextFormField {
                objectName: "accessCodeField"
                x: 24
                width: parent.width - 48
                autofocus: true
                isObscureText: true
                textInputAction: Qt.EnterKeyDone
                text: view.screen.text
                onChanged: (text) => { view.screen.text = text }
                Accessible.role: Accessible.EditableText
                Accessible.name: Strings.get("enter_code")
            }
            Item { width: 1; height: 20 }
            Rectangle { width: parent.width; height: 0.7; color: "#33FFFFFF" }
            Row {
                width: parent.width
                height: 44

                SafeTapGestureDetector {
                    objectName: "accessCodeCancel"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("cancel")
                    action: () => view.screen.cancel()
                    StandardText {
                        anchors.centerIn: parent
                        color: Theme.gray200
                        text: Strings.get("cancel")
                    }
                }
                Item {
                    width: 4
                    height: parent.height
                    Rectangle { anchors.centerIn: parent; width: 0.7; height: parent.height; color: "#33FFFFFF" }
                }
                SafeTapGestureDetector {
                    objectName: "accessCodeConfirm"
                    width: (parent.width - 4) / 2
                    height: parent.height
                    accessibleName: Strings.get("confirm")
                    action: () => view.screen.confirm()
                    StandardText {
                        anchors.centerIn: parent
                        color: "#57B5F7"
                        font.weight: Font.DemiBold
                        text: Strings.get("confirm")
                    }
                }
            }
        }
    }
}
