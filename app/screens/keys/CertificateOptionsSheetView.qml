// The options of one key.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

SheetFrame {
    id: view
    required property CertificateOptionsSheet screen
    sidePadding: 8

    component OptionRow: SafeTapGestureDetector {
        id: row
        property string label: ""
        property string iconPath: ""
        property color tint: "#F1F0F1"
        width: parent ? parent.width : 200
        // A label too long for one line wraps and the row grows.
        height: Math.max(52, rowLabel.implicitHeight + 16)
        accessibleName: label
        CustomImageView {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            svgPath: row.iconPath
            imageWidth: 22
            imageHeight: 22
            color: row.tint
        }
        StandardText {
            id: rowLabel
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            color: row.tint
            font.pixelSize: 15
            text: row.label
        }
    }

    StandardText {
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        bottomPadding: 8
        elide: Text.ElideRight
        color: "#99F1F0F1"
        font.pixelSize: 13
        text: view.screen.keyName
    }
    OptionRow {
        objectName: "deleteKeyOption"
        label: Strings.get("delete_trenvik_key")
        iconPath: "assets/images/icons/delete.svg"
        tint: "#FF6B6B"
        action: () => view.screen.deleteKey()
    }
    OptionRow {
        objectName: "exportKeyOption"
        label: Strings.get("export_the_trenvik_key")
        iconPath: "assets/images/icons/key.svg"
        action: () => view.screen.exportKey()
    }
    OptionRow {
        objectName: "exportCliOption"
        label: Strings.get("export_full_cli_command_line")
        iconPath: "assets/images/icons/content_copy.svg"
        action: () => view.screen.exportCli()
    }
    OptionRow {
        objectName: "howToUseOption"
        label: Strings.get("how_to_use_it")
        iconPath: "assets/images/icons/info_outline.svg"
        action: () => view.screen.howToUse()
    }
    OptionRow {
        objectName: "cancelKeyOption"
        label: Strings.get("cancel")
        iconPath: "assets/images/icons/close.svg"
        tint: "#99F1F0F1"
        action: () => view.screen.cancel()
    }
}
