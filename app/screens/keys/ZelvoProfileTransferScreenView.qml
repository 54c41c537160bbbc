// The profile transfer: the export card (unless only the import is offered) and the import card.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

Rectangle {
    id: view
    required property ZelvoProfileTransferScreen screen
    color: "#10172A"

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("zelvo_profile_transfer")
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
        SafeTapGestureDetector {
            objectName: "transferHelpButton"
            width: 48
            height: 48
            accessibleName: Strings.get("what_is_zelvo_profile_transfer")
            action: () => view.screen.showHelp()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/info_outline.svg"
                imageWidth: 16
                imageHeight: 16
                color: "#F1F0F1"
            }
        }
    }

    Column {
        anchors.top: bar.bottom
        anchors.topMargin: 16
        width: parent.width
        spacing: 16

        TransferCard {
            objectName: "exportProfileCard"
            visible: !view.screen.importOnly
            title: Strings.get("export_zelvo_profile")
            detail: Strings.get("warning_anyone_with_this_file_will_have_same_access_please_secure_the_password")
            iconPath: "assets/images/icons/upload.svg"
            action: () => view.screen.showExportDialog()
        }
        TransferCard {
            objectName: "importProfileCard"
            title: Strings.get("import_zelvo_profile")
            detail: Strings.get("warning_replace_current_zelvo_profile_cannot_be_undone")
            iconPath: "assets/images/icons/download.svg"
            action: () => view.screen.showImportDialog()
        }
    }
}
