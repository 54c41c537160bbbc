// The assistant's VPN tab: the status cards, the checking view, the mascot with its typed
// messages, the server scenes and the experience choice on top; below, the chat button and the
// private-server buttons.
import QtQuick
import QtQuick.Controls
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantServer
import Zelvomesh.Screens.AssistantHome

Rectangle {
    id: view
    required property AvatarZelvoVpnScreen screen
    readonly property PrivateServerSequences server: screen.server
    readonly property bool showCard: (server.showConnectedState || server.showDisconnectedState) && !server.showTransition
    readonly property bool showHome: !server.showTransition && !server.showConnectedState
                                     && !server.showDisconnectedState && !server.isCheckingVpn
    color: "#10172A"

    Item {
        id: body
        anchors.fill: parent
        // Above whichever bar shows, so that the card's words never end under it.
        anchors.bottomMargin: bottomBar.visible ? bottomBar.height + 24
                                                : connectedBar.visible ? connectedBar.height + 24 : 0

        ServerStatusCard {
            objectName: "statusCard"
            anchors.fill: parent
            visible: view.showCard
            server: view.server
            connected: view.server.showConnectedState
        }

        Column {
            objectName: "checkingView"
            anchors.centerIn: parent
            spacing: 16
            visible: view.server.isCheckingVpn
            ProgressSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            StandardText {
                anchors.horizontalCenter: parent.horizontalCenter
                color: "white"
                font.pixelSize: 22
                text: Strings.get("loading_zelvo")
            }
        }

        Column {
            id: home
            objectName: "homeView"
            anchors.fill: parent
            // Under the experience choice it would play its mascot unseen.
            visible: view.showHome && !view.screen.showExperienceSelection
            Item { width: 1; height: 48 }
            ZelvoAnimationWidget {
                objectName: "homeMascot"
                width: parent.width
                height: 180
                controller: view.screen.zelvoController
                onBigLaugh: view.screen.onMascotLaugh()
                onRelease: view.screen.onMascotReleased()
            }
            ZelvoMarkdownTypewriter {
                objectName: "homeTypewriter"
                width: parent.width
                height: Math.max(0, home.height - 48 - 180)
                leftPadding: 16
                rightPadding: 16
                controller: view.screen.typewriter
                charactersPerSecond: 120
                fontSize: 28
                showFades: true
            }
        }

        AvatarTransitionView {
            objectName: "transitionView"
            anchors.fill: parent
            visible: view.server.showTransition
            server: view.server
        }
    }

    component ChatIcon: Item {
        property bool highlighted: false
        width: 28
        height: 28
        CustomImageView {
            anchors.centerIn: parent
            svgPath: "assets/images/icons/assistant_chat.svg"
            imageWidth: 26
            imageHeight: 26
            color: "white"
            scale: parent.highlighted ? 1.2 : 1.0
            Behavior on scale { NumberAnimation { duration: 1000; easing.type: Easing.OutElastic } }
        }
    }

    ConnectedNavigationChips {
        id: connectedBar
        objectName: "connectedBar"
        x: 16
        width: parent.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: !view.server.showTransition && view.server.showConnectedState
        server: view.server
        chatIcon: Component { ChatIcon {} }
        Component.onCompleted: connectedBar.onOpenChat = () => view.screen.openChat()
    }

    Row {
        id: bottomBar
        objectName: "bottomBar"
        x: 16
        width: parent.width - 32
        height: 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 8
        visible: !view.server.showTransition && !view.server.showConnectedState

        ChatStyleAnimatedButton {
            objectName: "chatButton"
            visible: !view.screen.showExperienceSelection && !view.server.isCheckingVpn
            buttonWidth: 80
            text: Strings.get("chat")
            highlighted: view.screen.highlightChatButton
            icon: Component { ChatIcon { highlighted: view.screen.highlightChatButton } }
            action: () => view.screen.openChat()
        }

        Flickable {
            objectName: "vpnButtons"
            // Not before the first check has said whether a server exists.
            visible: view.screen.onboardingComplete && !view.server.isCheckingVpn
            width: bottomBar.width - 88
            height: 48
            contentWidth: vpnButtons.width
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: vpnButtons
                spacing: 8
                Item {
                    objectName: "vpnBusy"
                    visible: view.server.isBusy
                    width: 48
                    height: 48
                    ProgressSpinner {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                    }
                }
                ChatStyleAnimatedButton {
                    objectName: "protectMeButton"
                    visible: view.server.canStartServer
                    buttonWidth: 140
                    buttonFontSize: 14
                    highlighted: true
                    text: Strings.get("protect_me")
                    action: () => view.server.onProtectMe()
                }
                ChatStyleAnimatedButton {
                    objectName: "useOrPauseButton"
                    visible: !view.server.isBusy && view.server.hasVpnDevice
                    buttonWidth: 120
                    buttonFontSize: 12
                    text: Strings.get(view.server.serverInUse ? "pause_server" : "use_server")
                    action: () => view.server.checkToConnectDisconnect()
                }
                ChatStyleAnimatedButton {
                    objectName: "destroyButton"
                    visible: !view.server.isBusy && view.server.hasVpnDevice
                    buttonWidth: 120
                    buttonFontSize: 12
                    highlighted: true
                    text: Strings.get("destroy_server")
                    action: () => view.server.confirmStopVPN()
                }
                ChatStyleAnimatedButton {
                    objectName: "classicButton"
                    visible: !view.server.isBusy
                    buttonWidth: 140
                    buttonFontSize: 12
                    text: Strings.get("classic_zelvo_vpn")
                    action: () => view.screen.switchToClassic()
                }
            }
        }
    }

    ExperienceSelectionOverlay {
        objectName: "experienceOverlay"
        anchors.fill: parent
        visible: view.screen.showExperienceSelection
        screen: view.screen
    }

    // Every pointer action on the screen counts as activity; the press goes on to what is below.
    MouseArea {
        anchors.fill: parent
        z: 100
        propagateComposedEvents: true
        // Not a control: assistive technology sees the controls below it.
        Accessible.ignored: true
        onPressed: (mouse) => { view.screen.reportActivity(); mouse.accepted = false }
    }
}
