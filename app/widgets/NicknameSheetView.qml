// The nickname sheet at the bottom of the window, above the on-screen keyboard.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property NicknameSheet screen

    Rectangle {
        id: sheet
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 100 } }
        height: column.implicitHeight + 24
        radius: 24
        color: "#1D2031"

        // Taps on the sheet stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: "#5A5D6E"
            }
            StandardText {
                font.pixelSize: 20
                font.weight: Font.DemiBold
                text: view.screen.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StandardText {
                width: parent.width
                wrapMode: Text.Wrap
                text: view.screen.prompt
            }
            CustomTextFormField {
                id: field
                objectName: "nicknameField"
                width: parent.width
                hintText: Strings.get("nickname")
                autofocus: true
            }
            ZelvoButton {
                objectName: "nicknameConfirm"
                anchors.horizontalCenter: parent.horizontalCenter
                buttonWidth: parent.width
                text: Strings.get("confirm")
                primary: true
                tapAction: () => view.screen.confirm(field.text)
            }
            ZelvoButton {
                objectName: "nicknameSkip"
                anchors.horizontalCenter: parent.horizontalCenter
                buttonWidth: parent.width
                text: Strings.get("skip_and_use_default_name")
                primary: false
                tapAction: () => view.screen.skip()
            }
        }
    }
}
