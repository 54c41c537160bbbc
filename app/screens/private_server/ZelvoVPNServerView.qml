// The running server: its card (a tap offers its destruction), the connect button and the
// protection status.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.PrivateServer

Flickable {
    id: view
    required property ZelvoVPNScreen screen
    contentHeight: column.implicitHeight + 32
    clip: true

    Column {
        id: column
        width: view.width

        Item { width: 1; height: 16 }
        SafeTapGestureDetector {
            objectName: "serverCard"
            accessibleName: view.screen.serverTitle
            x: 8
            width: parent.width - 16
            height: 72
            action: () => view.screen.tapServerCard()
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "#1D2031"
                Image {
                    id: flag
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    sourceSize.width: 72
                    source: view.screen.serverFlag
                }
                Column {
                    anchors.left: flag.right
                    anchors.leftMargin: 16
                    anchors.right: trash.left
                    anchors.verticalCenter: parent.verticalCenter
                    StandardText {
                        width: parent.width
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: "white"
                        text: view.screen.serverTitle
                    }
                    StandardText {
                        objectName: "exitIp"
                        width: parent.width
                        elide: Text.ElideRight
                        font.weight: Font.Light
                        color: "white"
                        text: view.screen.serverExitIp
                    }
                }
                CustomImageView {
                    id: trash
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    svgPath: "assets/images/icons/delete.svg"
                    imageWidth: 28
                    imageHeight: 28
                }
            }
        }
        Item { width: 1; height: 16 + (view.screen.usingExitNode ? 32 : 80) }

        SafeTapGestureDetector {
            objectName: "connectButton"
            accessibleName: Strings.get(view.screen.usingExitNode ? "disconnect_vpn" : "connect_vpn")
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            action: () => view.screen.tapConnect()
            Image {
                anchors.fill: parent
                sourceSize.width: 400
                source: Assets.url(view.screen.usingExitNode ? "assets/images/tap_disconnect.svg" : "assets/images/tap_connect.svg")
            }
        }

        Column {
            visible: view.screen.usingExitNode
            width: parent.width
            Item { width: 1; height: 16 }
            StandardText {
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: "white"
                text: Strings.get("you_re_protected")
            }
            Item { width: 1; height: 24 }
            SafeTapGestureDetector {
                objectName: "whyDifferent"
                accessibleName: Strings.get("why_is_zelvo_mesh_different")
                x: 16
                width: parent.width - 32
                height: info.implicitHeight + 32
                action: () => view.screen.tapWhyDifferent()
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "#1D2031"
                    Column {
                        id: info
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        StandardText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            font.weight: Font.Light
                            color: "white"
                            text: Strings.get("browse_privately_message")
                        }
                        StandardText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            font.weight: Font.Light
                            color: "#E6E6E6"
                            text: "* " + Strings.get("app_restart_notice")
                        }
                        StandardText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            font.weight: Font.Light
                            color: "#E6E6E6"
                            text: Strings.get("why_is_zelvo_mesh_different") + " \u25B6\uFE0F"
                        }
                    }
                }
            }
        }

        Column {
            visible: !view.screen.usingExitNode
            width: parent.width
            Item { width: 1; height: 24 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                StandardText {
                    font.pixelSize: 16
                    color: "white"
                    text: Strings.get("status")
                }
                StandardText {
                    objectName: "statusDisconnected"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: "#DE3745"
                    text: Strings.get("disconnected")
                }
            }
        }
    }
}
