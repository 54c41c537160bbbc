// The join-pass screen's sheet for typing or pasting a pass code or link.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Pairing

Item {
    id: view
    required property OrvellaCodeSheet screen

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
                objectName: "orvellaCodeField"
                width: parent.width
                hintText: "bp_..."
                autofocus: true
                textInputAction: Qt.EnterKeyDone
                text: view.screen.owner ? view.screen.owner.manualCode : ""
                onChanged: (text) => { if (view.screen.owner) view.screen.owner.manualCode = text }
                Accessible.role: Accessible.EditableText
                Accessible.name: Strings.get("orvella_pass")
            }
            ZelvoButton {
                objectName: "orvellaCodeConfirm"
                buttonWidth: parent.width
                text: Strings.get("confirm")
                tapAction: () => view.screen.confirm()
            }
        }
    }
}
