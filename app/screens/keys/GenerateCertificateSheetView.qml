// The generate sheet: name, number of devices, expiry and hubs, and the generate button.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

SheetFrame {
    id: view
    required property GenerateCertificateSheet screen

    Item {
        width: parent.width
        height: Math.max(titleText.implicitHeight, 40)
        StandardText {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            color: "#F1F0F1"
            font.pixelSize: 20
            font.weight: Font.Bold
            text: Strings.get("trenvik_key")
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SafeTapGestureDetector {
            objectName: "generateKeyHelpButton"
            anchors.left: titleText.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            accessibleName: Strings.get("what_is_a_trenvik_key")
            action: () => view.screen.showKeyHelp()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/info_outline.svg"
                imageWidth: 16
                imageHeight: 16
                color: "#F1F0F1"
            }
        }
    }
    StandardText {
        width: parent.width
        wrapMode: Text.Wrap
        color: "#B3F1F0F1"
        font.pixelSize: 13
        text: Strings.get("trenvik_key") + Strings.get("trenvik_key_description")
    }

    FieldLabel { text: Strings.get("friendly_name") }
    CustomTextFormField {
        objectName: "keyNameField"
        autofocus: true
        hintText: Strings.get("name")
        textInputAction: Qt.EnterKeyDone
        validator: (text) => text === "" ? Strings.get("name_of_devices_is_required") : ""
        text: view.screen.friendlyName
        onChanged: (text) => view.screen.friendlyName = text
    }

    FieldLabel { text: Strings.get("max_number_of_devices_nthis_key_can_be_used_on") }
    CustomTextFormField {
        objectName: "keyDevicesField"
        hintText: Strings.get("of_devices")
        textInputAction: Qt.EnterKeyDone
        textInputType: Qt.ImhDigitsOnly
        validator: (text) => text === "" ? Strings.get("number_of_devices_is_required") : ""
        text: view.screen.numberOfDevices
        onChanged: (text) => view.screen.numberOfDevices = text
    }

    FieldLabel { text: Strings.get("expiration_date") }
    FramedChoice {
        objectName: "keyExpiryBox"
        label: Strings.get("expiration_date")
        chosen: view.screen.hasExpiry
        text: view.screen.expiryText
        iconPath: "assets/images/icons/history.svg"
        action: () => view.screen.openExpiryPickers()
    }

    FieldLabel { text: Strings.get("quillon_hub_s") }
    FramedChoice {
        objectName: "keyHubsBox"
        label: Strings.get("quillon_hub_s")
        chosen: view.screen.hasHubs
        text: view.screen.hubsText
        iconPath: "assets/images/icons/hub.svg"
        action: () => view.screen.openHubSelection()
    }

    Item { width: 1; height: 24 }
    ZelvoButton {
        objectName: "generateSheetButton"
        buttonWidth: parent.width
        text: Strings.get("generate_trenvik_key")
        isEnabled: !view.screen.generating
        isLoading: view.screen.generating
        tapAction: () => view.screen.generate()
    }
    Item { width: 1; height: 8 }
}
