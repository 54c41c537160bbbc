// A form sheet of the network page: drag handle, title (with an information button), text,
// label, one field focused at once and the buttons; it rises with the on-screen keyboard.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkPage

Item {
    id: view
    required property PageFormSheet screen

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
        height: column.implicitHeight + 32
        radius: 24
        color: "#1D2031"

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
            // A title too long for the line wraps, the information button beside it.
            Row {
                width: parent.width
                spacing: 8
                StandardText {
                    width: Math.min(implicitWidth, parent.width - (sheetInfo.visible ? sheetInfo.width + parent.spacing : 0))
                    wrapMode: Text.Wrap
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    text: view.screen.title
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                SafeTapGestureDetector {
                    id: sheetInfo
                    objectName: "sheetInfo"
                    visible: view.screen.hasInfo
                    accessibleName: Strings.get("what_is_a_quillon_hub")
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    action: () => view.screen.showInfo()
                    CustomImageView {
                        anchors.centerIn: parent
                        svgPath: "assets/images/icons/info.svg"
                        imageWidth: 20
                        imageHeight: 20
                        color: Theme.gray200
                    }
                }
            }
            StandardText {
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.gray200
                text: view.screen.description
            }
            StandardText {
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
                text: view.screen.label
            }
            CustomTextFormField {
                id: field
                objectName: "sheetField"
                width: parent.width
                hintText: view.screen.hint
                // A code's hint is its mask: the sheet's text says what goes in.
                accessibleName: view.screen.codeField ? view.screen.description
                              : view.screen.hint.length > 0 ? view.screen.hint : view.screen.label
                autofocus: true
                // Set once and then kept in step both ways: a binding to the text it writes
                // back would loop.
                Component.onCompleted: text = view.screen.text
                errorText: view.screen.fieldError
                onChanged: (typed) => { view.screen.text = typed }
                Connections {
                    target: view.screen
                    function onTextChanged() { if (field.input.text !== view.screen.text) field.input.text = view.screen.text }
                }
            }
            ZelvoButton {
                objectName: "sheetConfirm"
                anchors.horizontalCenter: parent.horizontalCenter
                buttonWidth: parent.width
                text: view.screen.confirmLabel
                tapAction: () => view.screen.confirm()
            }
            ZelvoButton {
                objectName: "sheetCancel"
                visible: view.screen.cancelLabel.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                buttonWidth: parent.width
                primary: false
                text: view.screen.cancelLabel
                tapAction: () => view.screen.close()
            }
        }
    }
}
