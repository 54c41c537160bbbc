// The rename sheet: a new display name for the current network, kept on this device.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkSwitcher

Item {
    id: view
    required property RenameNetworkSheet screen

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
        height: column.implicitHeight
        color: "#1E192C"

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 16
            width: parent.width - 32

            Item { width: 1; height: 8 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 5
                radius: 3
                color: "#33F1F0F1"
            }
            Item { width: 1; height: 40 }
            StandardText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#F1F0F1"
                text: Strings.get("enter_a_new_display_name_for_this_network")
            }
            Item { width: 1; height: 8 }
            CustomTextFormField {
                objectName: "networkNameField"
                width: parent.width
                autofocus: true
                textInputAction: Qt.EnterKeyDone
                text: view.screen.text
                errorText: view.screen.errorText
                onChanged: (text) => view.screen.text = text
            }
            Item { width: 1; height: 32 }
            ZelvoButton {
                objectName: "saveNetworkNameButton"
                buttonWidth: parent.width
                text: Strings.get("save")
                tapAction: () => view.screen.save()
            }
            Item { width: 1; height: 32 }
        }
    }
}
