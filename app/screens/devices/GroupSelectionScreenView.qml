// The hub selection: the device placed (when there is one), the network-admin switch where
// allowed, the hubs with their per-hub switches and the confirm button.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Devices

Rectangle {
    id: view
    required property GroupSelectionScreen screen
    color: "#1E192C"

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("select_quillon_hubs")
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
        SafeTapGestureDetector {
            objectName: "hubHelpButton"
            width: 48
            height: 48
            accessibleName: Strings.get("what_is_a_quillon_hub")
            action: () => view.screen.showHubHelp()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/info_outline.svg"
                imageWidth: 16
                imageHeight: 16
                color: "#F1F0F1"
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.bottom: band.top
        width: parent.width
        contentHeight: content.implicitHeight
        clip: true

        Column {
            id: content
            width: scroller.width

            Item { width: 1; height: 16; visible: view.screen.hasDevice }
            Rectangle {
                visible: view.screen.hasDevice
                x: 16
                width: parent.width - 32
                height: deviceColumn.implicitHeight + 24
                radius: 12
                color: "#6649C5C3"
                Column {
                    id: deviceColumn
                    y: 12
                    width: parent.width
                    spacing: 8
                    StandardText {
                        x: 12
                        color: "white"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        text: Strings.get("for_device")
                    }
                    ListTilePerDevice {
                        objectName: "selectedDeviceCard"
                        card: view.screen.deviceCard
                        backgroundColor: "transparent"
                    }
                }
            }
            Item { width: 1; height: 8; visible: view.screen.hasDevice }
            Rectangle { visible: view.screen.hasDevice; width: parent.width; height: 1; color: "#33F1F0F1" }

            Item {
                visible: view.screen.canChangeAdmin
                width: parent.width
                height: 56
                StandardText {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#F1F0F1"
                    font.pixelSize: 18
                    text: Strings.get("network_admin")
                }
                ToggleSwitch {
                    objectName: "networkAdminSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    checked: view.screen.networkAdmin
                    activeColor: Theme.circleGreenAt40Percent
                    accessibleName: Strings.get("network_admin")
                    onToggled: (on) => view.screen.networkAdmin = on
                }
            }
            Rectangle { visible: view.screen.canChangeAdmin; width: parent.width; height: 1; color: "#33F1F0F1" }

            Repeater {
                model: view.screen.hubs
                delegate: Column {
                    id: hubItem
                    required property int index
                    required property string groupId
                    required property string name
                    required property string networkName
                    required property bool selected
                    required property bool blind
                    required property bool hubAdmin
                    required property bool showHubAdmin
                    required property bool showBlind
                    width: content.width

                    Item {
                        width: parent.width
                        height: 64
                        TickBox {
                            id: tick
                            objectName: "hubCheck_" + hubItem.groupId
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            checked: hubItem.selected
                            activeColor: Theme.circleGreenAt40Percent
                            accessibleName: hubItem.name
                            onToggled: (on) => view.screen.setSelected(hubItem.index, on)
                        }
                        Column {
                            anchors.left: tick.right
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            StandardText {
                                width: parent.width
                                elide: Text.ElideRight
                                color: "#F1F0F1"
                                text: hubItem.name
                            }
                            StandardText {
                                objectName: "hubNetwork_" + hubItem.groupId
                                visible: hubItem.networkName !== ""
                                width: parent.width
                                elide: Text.ElideRight
                                color: "#99F1F0F1"
                                font.pixelSize: 12
                                text: "Network: " + hubItem.networkName
                            }
                        }
                        TapArea {
                            anchors.fill: parent
                            anchors.leftMargin: 48
                            onTapped: view.screen.setSelected(hubItem.index, !hubItem.selected)
                        }
                    }
                    Item {
                        visible: hubItem.showHubAdmin
                        width: parent.width
                        height: visible ? 44 : 0
                        StandardText {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            color: "#F1F0F1"
                            font.pixelSize: 14
                            text: "Quillon Hub Admin"
                        }
                        ToggleSwitch {
                            objectName: "hubAdminSwitch_" + hubItem.groupId
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            checked: hubItem.hubAdmin
                            activeColor: Theme.circleGreenAt40Percent
                            accessibleName: "Quillon Hub Admin " + hubItem.name
                            onToggled: (on) => view.screen.setHubAdmin(hubItem.index, on)
                        }
                    }
                    Item {
                        visible: hubItem.showBlind
                        width: parent.width
                        height: visible ? 44 : 0
                        StandardText {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            color: "#F1F0F1"
                            font.pixelSize: 14
                            text: "Blind Node"
                        }
                        ToggleSwitch {
                            objectName: "blindSwitch_" + hubItem.groupId
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            checked: hubItem.blind
                            activeColor: Theme.circleGreenAt40Percent
                            accessibleName: "Blind Node " + hubItem.name
                            onToggled: (on) => view.screen.setBlind(hubItem.index, on)
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#33F1F0F1" }
                }
            }
        }
    }

    Rectangle {
        id: band
        anchors.bottom: parent.bottom
        width: parent.width
        height: confirm.height + 48
        color: "#1E192C"
        ZelvoButton {
            id: confirm
            objectName: "confirmSelectionButton"
            anchors.centerIn: parent
            buttonWidth: parent.width - 48
            text: Strings.get("confirm_selection")
            isEnabled: view.screen.canConfirm
            tapAction: () => view.screen.triggerCallback()
        }
    }
}
