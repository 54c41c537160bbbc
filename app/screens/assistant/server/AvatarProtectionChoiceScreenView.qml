// What the protection is for: the mascot explains the two kinds, the user picks one, then a
// region in the sheet.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantServer

Rectangle {
    id: view
    required property AvatarProtectionChoiceScreen screen
    color: "#10172A"

    // Every pointer action on the body counts as activity, the typed text's included: the
    // detector lies over everything and lets the press go on to what is below.
    MouseArea {
        anchors.fill: parent
        z: 100
        propagateComposedEvents: true
        Accessible.ignored: true
        onPressed: (mouse) => { view.screen.reportActivity(); mouse.accepted = false }
    }

    Column {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: bottomBar.height + 24
        Item { width: 1; height: 24 + 48 }
        ZelvoAnimationWidget {
            objectName: "protectionMascot"
            width: parent.width
            height: 180
            controller: view.screen.zelvoController
            onBigLaugh: view.screen.onMascotLaugh()
            onRelease: view.screen.onMascotReleased()
        }
        ZelvoMarkdownTypewriter {
            objectName: "protectionTypewriter"
            width: parent.width
            height: body.height - 24 - 48 - 180
            leftPadding: 16
            rightPadding: 16
            controller: view.screen.typewriter
            charactersPerSecond: 100
            fontSize: 28
            showFades: true
        }
    }

    BackButtonWithIcon {
        x: 8
        y: 8
        color: "white"
        screen: view.screen
        tapAction: () => view.screen.onBack()
    }

    ChatStyleAnimatedButton {
        objectName: "skipButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 8
        // As wide as the word needs: a longer translation broke inside it at 80.
        buttonWidth: Math.max(80, Math.ceil(skipMetrics.advanceWidth(text)) + 24)
        buttonFontSize: 14
        text: Strings.get("skip")
        FontMetrics {
            id: skipMetrics
            font.family: Theme.montserrat
            font.weight: Font.DemiBold
            font.pixelSize: 14
        }
        opacity: view.screen.isBusy ? 0.2 : 1
        action: () => view.screen.onSkipPressed()
    }

    Row {
        id: bottomBar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 32
        spacing: 16
        AnimatedButton {
            objectName: "wifiProtectionButton"
            buttonWidth: (bottomBar.width - bottomBar.spacing) / 2
            buttonHeight: 68
            radius: 12
            fontSize: 16
            text: Strings.get("wifi_protection")
            gradientColors: ["#2E7BD6", "#49C5C3"]
            opacity: view.screen.isBusy ? 0.2 : 1
            action: () => view.screen.onWifiSelected()
        }
        AnimatedButton {
            objectName: "digitalPresenceButton"
            buttonWidth: (bottomBar.width - bottomBar.spacing) / 2
            buttonHeight: 68
            radius: 12
            fontSize: 16
            text: Strings.get("digital_presence_abroad")
            gradientColors: ["#7B3FD6", "#D64FA0"]
            opacity: view.screen.isBusy ? 0.2 : 1
            action: () => view.screen.onDigitalPresenceSelected()
        }
    }
}
