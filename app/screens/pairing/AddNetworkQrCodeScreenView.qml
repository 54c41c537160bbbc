// The pairing screen: by state, the failed view with "try again", the validating spinner, or the
// instruction, the QR code, the code and the seconds left for it.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Pairing

Rectangle {
    id: view
    required property AddNetworkQrCodeScreen screen
    color: Theme.gray900

    StandardAppBar {
        id: bar
        leadingWidget: Component {
            Item {
                objectName: "closePairing"
                implicitWidth: 48
                implicitHeight: 48
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: Strings.get("exit")
                Accessible.onPressAction: view.screen.showExitConfirmationDialog()
                Keys.onReturnPressed: view.screen.showExitConfirmationDialog()
                CustomImageView {
                    anchors.centerIn: parent
                    svgPath: "assets/images/icons/close.svg"
                    imageWidth: 24
                    imageHeight: 24
                    color: "white"
                }
                TapArea {
                    anchors.fill: parent
                    onTapped: view.screen.showExitConfirmationDialog()
                }
            }
        }
    }

    Column {
        objectName: "pairingFailed"
        visible: view.screen.failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 16
        StandardText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.weight: Font.DemiBold
            visible: view.screen.failedTitleKey !== ""
            text: Strings.get(view.screen.failedTitleKey)
        }
        StandardText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.whiteAt60Percent
            text: Strings.get(view.screen.failedMessageKey)
        }
        ZelvoButton {
            objectName: "tryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            buttonWidth: parent.width
            text: Strings.get("try_again")
            tapAction: () => view.screen.tryAgain()
        }
    }

    Column {
        objectName: "pairingValidating"
        visible: !view.screen.failed && view.screen.validating
        anchors.centerIn: parent
        spacing: 16
        ProgressSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        StandardText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.get("validating_connection")
        }
    }

    Flickable {
        objectName: "pairingCodeView"
        visible: !view.screen.failed && !view.screen.validating
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: codeColumn.implicitHeight + 32
        clip: true

        Column {
            id: codeColumn
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(view.width - 48, 360)
            topPadding: 8
            spacing: 18

            StandardText {
                objectName: "pairingInstructions"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.whiteAt60Percent
                text: Strings.get("present_the_qr_code_to_the_zelvo_network_owner_and_ask_him_to_scan_it_or_enter_the_12_digit_code_to_add_this_device_to_his_her_zelvo_network")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 250
                height: 250
                radius: 12
                color: "white"
                ZelvoQrCode {
                    objectName: "pairingQrCode"
                    anchors.fill: parent
                    anchors.margins: 4
                    text: view.screen.qrText
                    centerImage: "assets/images/icon-qrcode-black.png"
                    centerImageScale: 0.2
                    Accessible.role: Accessible.Graphic
                    Accessible.name: view.screen.qrText
                }
            }
            StandardText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.whiteAt60Percent
                text: Strings.get("code_case_sensitive")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "pairingCode"
                anchors.horizontalCenter: parent.horizontalCenter
                font.family: Theme.robotoMono
                font.pixelSize: 18
                font.weight: Font.Medium
                color: "white"
                text: view.screen.pairingCode
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            StandardText {
                objectName: "pairingCount"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.StyledText
                text: Strings.get("pairing_codes_refresh_in") + "<b>" + view.screen.count + "</b>"
                // Read anew at every count, without the markup.
                Accessible.role: Accessible.StaticText
                Accessible.name: Strings.get("pairing_codes_refresh_in") + view.screen.count
            }
        }
    }
}
