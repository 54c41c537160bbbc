// The actions on one device of the search: copy address, remove, cancel.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Devices

Item {
    id: view
    required property SearchDeviceActionsSheet screen
    width: parent ? parent.width : 400
    height: parent ? parent.height : 720

    component ActionRow: SafeTapGestureDetector {
        property string icon
        property string label
        width: actions.width
        height: 48
        delay: 300
        accessibleName: label
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            CustomImageView {
                anchors.verticalCenter: parent.verticalCenter
                svgPath: "assets/images/icons/" + icon + ".svg"
                imageWidth: 24
                imageHeight: 24
                color: "#B3FFFFFF"
            }
            StandardText {
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.gray200
                text: label
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: actions.implicitHeight + 2 * Theme.getVerticalSize(20)
        color: "#272232"
        Column {
            id: actions
            x: Theme.getHorizontalSize(20)
            y: Theme.getVerticalSize(20)
            width: parent.width - 2 * Theme.getHorizontalSize(20)
            ActionRow {
                objectName: "copyAddressAction"
                icon: "content_copy"
                label: Strings.get("copy_address")
                action: () => view.screen.copyAddress()
            }
            ActionRow {
                objectName: "removeAction"
                visible: view.screen.canRemove
                icon: "trash"
                label: Strings.get("remove_device")
                action: () => view.screen.remove()
            }
            ActionRow {
                objectName: "cancelAction"
                icon: "cancel"
                label: Strings.get("cancel")
                action: () => view.screen.cancel()
            }
        }
    }
}
