// The join-pass code sheet: the code grouped as it is typed, and confirm.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Settings

Item {
    id: view
    required property OrvellaPassSheet screen

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        height: column.implicitHeight + 32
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
                text: Strings.get("orvella_pass")
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StandardText {
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.gray200
                text: Strings.get("or_enter_code_manually")
            }
            CustomTextFormField {
                id: field
                objectName: "orvellaPassField"
                width: parent.width
                hintText: "xxxx-xxxx-xxxx"
                autofocus: true
                textInputAction: Qt.EnterKeyDone
                text: view.screen.code
                onChanged: (text) => { view.screen.code = text }
                Accessible.role: Accessible.EditableText
                Accessible.name: Strings.get("orvella_pass")
                Component.onCompleted: forceFieldFocus()
            }
            ZelvoButton {
                objectName: "orvellaPassConfirm"
                buttonWidth: parent.width
                text: Strings.get("confirm")
                tapAction: () => view.screen.confirm()
            }
        }
    }

    Connections {
        target: view.screen
        function onReformatted(text) {
            field.text = text
            field.input.cursorPosition = field.input.length
        }
    }
}
