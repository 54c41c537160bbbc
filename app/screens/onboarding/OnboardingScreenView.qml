// The start screen: a spinner during the start-up check, then the welcome and the four ways
// to start.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Onboarding

Rectangle {
    id: view
    required property OnboardingScreen screen
    color: Theme.gray900

    ProgressSpinner {
        objectName: "startCheckProgress"
        anchors.centerIn: parent
        visible: !view.screen.isDoneLoading
    }

    Item {
        anchors.fill: parent
        visible: view.screen.isDoneLoading

        // Under the picture while it loads.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#2B2540" }
                GradientStop { position: 1; color: Theme.gray900 }
            }
        }
        Item {
            id: backdrop
            anchors.fill: parent
            Image {
                id: background
                objectName: "startBackground"
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                // Decoded at the size it is drawn (the crop covers it), in steps of 32 px so a
                // resize by hand decodes it a few times only, not at every pixel. Set once the
                // item has its size, so the first decode is already the right one.
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio / 32) * 32,
                                    Math.ceil(height * Screen.devicePixelRatio / 32) * 32)
                source: width > 0 && height > 0 ? view.screen.backgroundImage : ""
            }
            Image {
                objectName: "startBackgroundMissing"
                anchors.fill: parent
                visible: background.status === Image.Error
                fillMode: Image.PreserveAspectCrop
                source: visible ? Assets.url("assets/images/image_not_found.png") : ""
            }
        }

        Text {
            id: welcomeTitle
            objectName: "welcomeTitle"
            x: 24
            y: 48
            width: Math.min(300, parent.width - 48)
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: "#FFFFFF"
            font.family: Theme.montserrat
            font.pixelSize: 32
            text: Strings.upper("welcome_to") + " <b>" + Strings.upper("zelvo_mesh") + "</b>"
            Accessible.role: Accessible.Heading
            Accessible.name: Strings.get("welcome_to") + " " + Strings.get("zelvo_mesh")
        }

        // What went wrong with the stored data, said once: the account may be out of reach.
        Rectangle {
            objectName: "storeFailure"
            visible: view.screen.failureText !== ""
            x: 24
            y: welcomeTitle.y + welcomeTitle.height + 16
            width: parent.width - 48
            height: failureLabel.implicitHeight + 24
            radius: 12
            color: "#CC151221"
            border.color: Theme.amber
            Text {
                id: failureLabel
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.Wrap
                color: "#FFFFFF"
                font.family: Theme.montserrat
                font.pixelSize: 15
                text: view.screen.failureText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        // The picture behind the panel, blurred: drawn from a small copy, smoothly scaled up.
        ShaderEffectSource {
            objectName: "startPanelBlur"
            anchors.fill: panel
            sourceItem: backdrop
            sourceRect: Qt.rect(panel.x, panel.y, panel.width, panel.height)
            textureSize: Qt.size(Math.max(1, Math.round(panel.width / 14)), Math.max(1, Math.round(panel.height / 14)))
            smooth: true
            recursive: false
        }
        Rectangle {
            id: panel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 380
            color: "#B3151221"

            // A faint edge where the glass meets the picture.
            Rectangle {
                width: parent.width
                height: 1
                color: "#26FFFFFF"
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                ZelvoButton {
                    objectName: "joinExistingNetwork"
                    text: Strings.get("join_an_existing_zelvo_network")
                    tapAction: () => view.screen.showQrCodeScreen()
                }
                ZelvoButton {
                    objectName: "justGiveMeVpn"
                    text: Strings.get("just_give_me_zelvo_vpn")
                    tapAction: () => view.screen.onTapGetStarted(true)
                }
                ZelvoButton {
                    objectName: "createMyNetwork"
                    primary: false
                    text: Strings.get("create_my_zelvo_network")
                    tapAction: () => view.screen.onTapGetStarted(false)
                }
                ZelvoButton {
                    objectName: "recoverMySetup"
                    primary: false
                    text: Strings.get("recover_my_setup")
                    tapAction: () => view.screen.onImportZelvoProfile()
                }
            }
        }
    }
}
