// All done: the network exists; "OK" opens the tabs.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Onboarding

Rectangle {
    id: view
    required property NetworkCreatedScreen screen
    color: Theme.gray900

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("create_zelvo_network")
    }

    Column {
        anchors.top: bar.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 360)
        spacing: 24

        StandardText {
            text: Strings.upper("all_done")
            color: "#FFFFFF"
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        StandardText {
            objectName: "allDoneText"
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.whiteAt60Percent
            text: Strings.get(view.screen.fromVPN ? "great_job_pick_country" : "great_job_device_setup_private")
        }
        ZelvoButton {
            objectName: "okButton"
            buttonWidth: parent.width
            text: Strings.get("ok")
            tapAction: () => view.screen.onTapOk()
        }
    }
}
