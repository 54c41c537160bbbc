// The first question of the assistant: straight to the protection, step by step, or the
// classic screens.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantHome

Rectangle {
    id: overlay
    required property AvatarZelvoVpnScreen screen
    readonly property real buttonWidth: Math.min(width - 32, 420)
    color: "#F710172A"

    // Taps on the backdrop do not reach the home view below.
    MouseArea { anchors.fill: parent }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.height)
        clip: true

        Column {
            id: column
            width: parent.width
            y: Math.max(0, (overlay.height - height) / 2)
            topPadding: 24
            bottomPadding: 24
            spacing: 16

            ZelvoAnimationWidget {
                objectName: "experienceMascot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: 162
                controller: overlay.screen.zelvoController
            }
            StandardText {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 22
                font.weight: Font.Bold
                text: Strings.get("avatar_choose_experience")
            }
            Repeater {
                model: [
                    { name: "experienceDirect", choice: "avatar_direct", title: "avatar_vpn",
                      description: "avatar_experience_direct_description",
                      icon: "assets/images/icons/assistant_face.svg", colors: ["#2E7BD6", "#49C5C3"] },
                    { name: "experienceStepByStep", choice: "avatar_step_by_step", title: "avatar_vpn",
                      description: "avatar_experience_step_description",
                      icon: "assets/images/icons/assistant_face.svg", colors: ["#7B3FD6", "#D64FA0"] },
                    { name: "experienceClassic", choice: "classic", title: "classic_vpn_experience_title",
                      description: "classic_vpn_experience_description",
                      icon: "assets/images/icons/vpn_lock.svg", colors: ["#3A4256", "#5B6478"] }
                ]
                delegate: AnimatedButton {
                    id: choiceButton
                    required property var modelData
                    objectName: modelData.name
                    anchors.horizontalCenter: parent.horizontalCenter
                    buttonWidth: overlay.buttonWidth
                    buttonHeight: 90
                    radius: 12
                    fontSize: 14
                    text: Strings.get(modelData.title) + " – " + Strings.get(modelData.description)
                    gradientColors: modelData.colors
                    action: () => overlay.screen.selectExperience(choiceButton.modelData.choice)
                    childInsideContent: Component {
                        // Grows with its texts, which wrap rather than being cut at 300 px.
                        Row {
                            width: overlay.buttonWidth - 32
                            height: Math.max(90, texts.height + 16)
                            spacing: 14
                            CustomImageView {
                                anchors.verticalCenter: parent.verticalCenter
                                svgPath: choiceButton.modelData.icon
                                imageWidth: 36
                                imageHeight: 36
                                color: "white"
                            }
                            Column {
                                id: texts
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 36 - 14
                                spacing: 2
                                StandardText {
                                    width: parent.width
                                    color: "white"
                                    font.pixelSize: 20
                                    font.weight: Font.Bold
                                    wrapMode: Text.Wrap
                                    text: Strings.get(choiceButton.modelData.title)
                                }
                                StandardText {
                                    width: parent.width
                                    color: "white"
                                    font.pixelSize: 15
                                    wrapMode: Text.Wrap
                                    text: Strings.get(choiceButton.modelData.description)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
