// The connected view's bottom bar: the chat button, then pause, destroy and the three links.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantServer

Row {
    id: bar
    required property PrivateServerSequences server
    // The home screen's chat action.
    property var onOpenChat: null
    // The chat button's icon.
    property Component chatIcon: null
    spacing: 8
    height: 48

    ChatStyleAnimatedButton {
        objectName: "connectedChatButton"
        buttonWidth: 80
        text: Strings.get("chat")
        icon: bar.chatIcon
        action: () => { if (bar.onOpenChat) bar.onOpenChat() }
    }
    Flickable {
        width: bar.width - 88
        height: 48
        contentWidth: chips.width
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: chips
            spacing: 8
            ChatStyleAnimatedButton {
                objectName: "pauseServerChip"
                buttonWidth: 120
                buttonFontSize: 12
                text: Strings.get("pause_server")
                action: () => bar.server.checkToConnectDisconnect()
            }
            ChatStyleAnimatedButton {
                objectName: "destroyServerChip"
                buttonWidth: 130
                buttonFontSize: 12
                highlighted: true
                text: Strings.get("destroy_server")
                action: () => bar.server.confirmStopVPN()
            }
            ChatStyleAnimatedButton {
                objectName: "browserChip"
                buttonWidth: 120
                buttonFontSize: 12
                text: Strings.get("browser_button")
                action: () => bar.server.openBrowser()
            }
            ChatStyleAnimatedButton {
                objectName: "checkIpChip"
                buttonWidth: 100
                buttonFontSize: 12
                text: Strings.get("check_ip_button")
                action: () => bar.server.checkIP()
            }
            ChatStyleAnimatedButton {
                objectName: "netflixChip"
                buttonWidth: 100
                buttonFontSize: 12
                text: Strings.get("netflix_button")
                action: () => bar.server.openNetflix()
            }
        }
    }
}
