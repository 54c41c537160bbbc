// Network creation: the welcome, the text of the form and, by state, the spinner, "try again"
// or the create button.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Onboarding

Rectangle {
    id: view
    required property CreateNetworkWelcomeTrialScreen screen
    color: Theme.gray900

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("create_my_zelvo_network")
        leadingWidget: BackButtonWithIcon { tapAction: () => view.screen.back() }
    }

    Column {
        anchors.top: bar.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 360)
        spacing: 24

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: "#FFFFFF"
            font.family: Theme.montserrat
            font.pixelSize: 28
            text: Strings.upper("welcome_to_your") + " <b>" + Strings.upper("zelvo_network") + "</b>"
        }
        StandardText {
            objectName: "creationText"
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.whiteAt60Percent
            text: Strings.get(view.screen.fromVPN ? "preparing_for_zelvo_vpn" : "about_to_create_zelvo_network")
        }
        ProgressSpinner {
            objectName: "creationProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.screen.fromVPN && view.screen.creating
        }
        ZelvoButton {
            objectName: "tryAgain"
            buttonWidth: parent.width
            visible: view.screen.failed && !(view.screen.fromVPN && view.screen.creating)
            text: Strings.get("try_again")
            isLoading: view.screen.creating
            tapAction: () => view.screen.tapCreateNetwork()
        }
        ZelvoButton {
            objectName: "createNetwork"
            buttonWidth: parent.width
            visible: !view.screen.fromVPN && !view.screen.failed
            text: Strings.get("create_my_zelvo_network")
            isLoading: view.screen.creating
            tapAction: () => view.screen.tapCreateNetwork()
        }
    }
}
