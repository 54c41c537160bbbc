// The import sheet: the warning, the file row, the pasted text and, once there is something to
// import, the password and the import button.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

SheetFrame {
    id: view
    required property ProfileTransferSheet screen
    readonly property ZelvoProfileTransferScreen transfer: screen.transfer

    StandardText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        color: "#F1F0F1"
        font.pixelSize: 20
        font.weight: Font.Bold
        text: Strings.get("import_profile")
    }
    Item { width: 1; height: 12 }
    StandardText {
        width: parent.width
        wrapMode: Text.Wrap
        color: "#FFC857"
        font.pixelSize: 13
        text: Strings.get("warning_replace_current_zelvo_profile_cannot_be_undone")
    }
    Item { width: 1; height: 16 }
    Item {
        width: parent.width
        height: 48
        SafeTapGestureDetector {
            objectName: "profileFileRow"
            anchors.fill: parent
            accessibleName: view.transfer.fileRowText
            action: () => view.transfer.pickFile()
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: "transparent"
                border.width: 1
                border.color: view.transfer.fileChosen ? "#49C5C3" : "#66F1F0F1"
                StandardText {
                    objectName: "profileFileName"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 52
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideMiddle
                    color: view.transfer.fileChosen ? "#F1F0F1" : "#99F1F0F1"
                    font.pixelSize: 14
                    text: view.transfer.fileRowText
                }
            }
        }
        CustomImageView {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: !view.transfer.fileChosen
            svgPath: "assets/images/icons/folder.svg"
            imageWidth: 20
            imageHeight: 20
            color: "#F1F0F1"
        }
        SafeTapGestureDetector {
            objectName: "forgetFileButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            visible: view.transfer.fileChosen
            delay: 0
            accessibleName: Strings.get("cancel")
            action: () => view.transfer.forgetFile()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/delete.svg"
                imageWidth: 20
                imageHeight: 20
                color: "#FF6B6B"
            }
        }
    }
    Item { width: 1; height: 12 }
    CustomTextFormField {
        objectName: "pastedProfileField"
        maxLines: 3
        hintText: Strings.get("or_paste_zelvo_profile_json_content_here")
        text: view.transfer.pastedProfile
        onChanged: (text) => view.transfer.pastedProfile = text
    }
    Column {
        width: parent.width
        visible: view.transfer.showsImportPassword
        Item { width: 1; height: 12 }
        CustomTextFormField {
            objectName: "importPasswordField"
            isObscureText: true
            textInputAction: Qt.EnterKeyDone
            hintText: Strings.get("password")
            text: view.transfer.importPassword
            onChanged: (text) => view.transfer.importPassword = text
        }
        Item { width: 1; height: 24 }
        ZelvoButton {
            objectName: "importButton"
            primary: false
            buttonWidth: parent.width
            text: view.transfer.importing ? Strings.get("importing") : Strings.get("import")
            isEnabled: view.transfer.canImport
            isLoading: view.transfer.importing
            tapAction: () => view.transfer.pressImport(view.screen)
        }
    }
    Item { width: 1; height: 8 }
}
