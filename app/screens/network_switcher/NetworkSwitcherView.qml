// The network switcher: the current network with rename and leave, the other joined networks,
// and joining another one.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkSwitcher

Item {
    id: view
    required property NetworkSwitcher screen

    component OutlinedButton: AnimatedButton {
        gradientColors: ["transparent", "transparent"]
        borderColor: "white"
        borderWidth: 1
        radius: 16
        fontSize: 14
        buttonTextColor: "#CCF1F0F1"
        buttonHeight: 32
        boxShadow: ({ color: "transparent", blur: 0, x: 0, y: 0 })
    }

    Rectangle {
        x: 16
        width: parent.width - 32
        height: Math.min(parent.height - 32, column.implicitHeight)
        anchors.verticalCenter: parent.verticalCenter
        radius: 16
        color: "#1E192C"
        clip: true

        // Taps on the box stay on it.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight
            Column {
                id: column
                x: 16
                width: parent.width - 32

                Item { width: 1; height: 24 }
                Item {
                    width: parent.width
                    height: 24
                    StandardText {
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#99F1F0F1"
                        font.pixelSize: 12
                        text: Strings.get("you_are_currently_in")
                    }
                    SafeTapGestureDetector {
                        objectName: "closeSwitcherButton"
                        anchors.right: parent.right
                        width: 24
                        height: 24
                        accessibleName: Strings.get("close")
                        action: () => view.screen.closeRoute()
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/icons/close.svg"
                            imageWidth: 18
                            imageHeight: 18
                            color: "#99F1F0F1"
                        }
                    }
                }
                Item { width: 1; height: 8 }
                NetworkAvatar {
                    objectName: "currentNetworkRow"
                    letter: view.screen.currentLetter
                    name: view.screen.currentName
                }
                Item { width: 1; height: 8 }
                OutlinedButton {
                    objectName: "editDisplayNameButton"
                    x: 40
                    // Narrower in a narrow window, so the box does not cut it off.
                    buttonWidth: Math.min(216, parent.width - x)
                    text: Strings.get("edit_display_name")
                    action: () => view.screen.editDisplayName()
                }
                Item { width: 1; height: 8 }
                OutlinedButton {
                    objectName: "leaveNetworkButton"
                    x: 40
                    buttonWidth: Math.min(96, parent.width - x)
                    text: Strings.get("leave")
                    action: () => view.screen.leave()
                }

                Column {
                    width: parent.width
                    visible: view.screen.offersOthers
                    LineSeparator {}
                    StandardText {
                        color: "#99F1F0F1"
                        font.pixelSize: 12
                        text: Strings.get("switch_to")
                    }
                    Item { width: 1; height: 8 }
                    Repeater {
                        model: view.screen.otherNetworks
                        delegate: Column {
                            required property var modelData
                            width: column.width
                            Item { width: 1; height: 8 }
                            SafeTapGestureDetector {
                                objectName: "switchTo_" + modelData.networkId
                                width: parent.width
                                height: 32
                                accessibleName: Strings.get("switch_to") + " " + modelData.name
                                action: () => view.screen.switchTo(modelData.networkId)
                                NetworkAvatar {
                                    letter: modelData.letter
                                    name: modelData.name
                                }
                            }
                        }
                    }
                }

                LineSeparator {}
                SafeTapGestureDetector {
                    objectName: "joinAnotherNetworkButton"
                    width: parent.width
                    height: Math.max(32, joinRow.height + 8)
                    accessibleName: Strings.get("join_another_zelvo_network")
                    action: () => view.screen.joinAnother()
                    Row {
                        id: joinRow
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        CustomImageView {
                            anchors.verticalCenter: parent.verticalCenter
                            svgPath: "assets/images/icons/add.svg"
                            imageWidth: 20
                            imageHeight: 20
                            color: "#99F1F0F1"
                        }
                        StandardText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 20 - 12
                            wrapMode: Text.Wrap
                            color: "#F1F0F1"
                            text: Strings.get("join_another_zelvo_network")
                        }
                    }
                }
                Item { width: 1; height: 32 }
            }
        }
    }
}
