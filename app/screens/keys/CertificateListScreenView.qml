// The enrolment keys of the current network: a card per key (a tap opens its options), the
// empty text or the loader, and the generate button fixed at the bottom.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Keys

Rectangle {
    id: view
    required property CertificateListScreen screen
    color: "#10172A"

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("trenvik_keys")
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
        SafeTapGestureDetector {
            objectName: "keyHelpButton"
            width: 48
            height: 48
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

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: band.top
        width: parent.width

        CenterBodyLoadingScreen {
            objectName: "keysLoading"
            anchors.fill: parent
            visible: view.screen.showLoading
        }

        StandardText {
            objectName: "noKeysText"
            anchors.centerIn: parent
            width: parent.width - 64
            visible: !view.screen.showLoading && view.screen.keys.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#99F1F0F1"
            font.pixelSize: 14
            text: Strings.get("no_trenvik_keys_generate_one")
        }

        ListView {
            id: list
            objectName: "keyList"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !view.screen.showLoading
            clip: true
            spacing: 12
            model: view.screen.keys
            header: Item { width: 1; height: 8 }
            delegate: SafeTapGestureDetector {
                id: card
                required property string certificateId
                required property string title
                required property string subtitle
                objectName: "keyCard_" + certificateId
                x: 16
                width: list.width - 32
                height: cardBox.height
                accessibleName: title
                action: () => view.screen.showCertOptions(card.certificateId)

                Rectangle {
                    id: cardBox
                    width: parent.width
                    height: cardText.implicitHeight + 28
                    radius: 16
                    color: "#1E293B"
                    border.width: 1
                    border.color: "#3349C5C3"

                    Rectangle {
                        id: badge
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        radius: 20
                        color: "#3349C5C3"
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/icons/key.svg"
                            imageWidth: 20
                            imageHeight: 20
                            color: "#49C5C3"
                        }
                    }
                    Column {
                        id: cardText
                        anchors.left: badge.right
                        anchors.leftMargin: 12
                        anchors.right: more.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        StandardText {
                            width: parent.width
                            elide: Text.ElideRight
                            color: "#F1F0F1"
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            text: card.title
                        }
                        StandardText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            color: "#B3F1F0F1"
                            font.pixelSize: 12
                            text: card.subtitle
                        }
                    }
                    CustomImageView {
                        id: more
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        svgPath: "assets/images/icons/more_vert.svg"
                        imageWidth: 20
                        imageHeight: 20
                        color: "#99F1F0F1"
                    }
                }
            }
            footer: Item { width: 1; height: 16 }
        }
    }

    Rectangle {
        id: band
        anchors.bottom: parent.bottom
        width: parent.width
        height: generate.height + 40
        color: "#10172A"
        Rectangle { width: parent.width; height: 1; color: "#1AF1F0F1" }
        ZelvoButton {
            id: generate
            objectName: "generateKeyButton"
            anchors.centerIn: parent
            buttonWidth: parent.width - 32
            text: Strings.get("generate_trenvik_key")
            tapAction: () => view.screen.showGenerateCertificate()
        }
    }
}
