// The export sheet: the warning, the password twice and the export button.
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
        text: Strings.get("export_profile")
    }
    Item { width: 1; height: 12 }
    StandardText {
        width: parent.width
        wrapMode: Text.Wrap
        color: "#FFC857"
        font.pixelSize: 13
        text: Strings.get("warning_anyone_with_this_file_will_have_same_access_please_secure_the_password")
    }
    Item { width: 1; height: 16 }
    CustomTextFormField {
        objectName: "exportPasswordField"
        isObscureText: true
        hintText: Strings.get("password")
        text: view.transfer.exportPassword
        onChanged: (text) => view.transfer.exportPassword = text
    }
    Item { width: 1; height: 12 }
    CustomTextFormField {
        objectName: "exportConfirmField"
        isObscureText: true
        textInputAction: Qt.EnterKeyDone
        hintText: Strings.get("confirm_password")
        text: view.transfer.exportPasswordConfirm
        onChanged: (text) => view.transfer.exportPasswordConfirm = text
    }
    Item { width: 1; height: 24 }
    ZelvoButton {
        objectName: "exportButton"
        primary: false
        buttonWidth: parent.width
        text: view.transfer.exporting ? Strings.get("exporting") : Strings.get("export")
        isEnabled: view.transfer.canExport
        isLoading: view.transfer.exporting
        tapAction: () => view.transfer.pressExport(view.screen)
    }
    Item { width: 1; height: 8 }
}
