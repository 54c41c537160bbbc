// PLACEHOLDER error dialog (the shared one replaces it): title, message and one "OK" button.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Onboarding

Item {
    id: view
    required property OnboardingErrorDialog screen

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(280, Math.min(parent.width - 80, 360))
        height: column.implicitHeight
        radius: 24
        color: "#F1F0F1"
        Accessible.role: Accessible.Dialog
        Accessible.name: view.screen.title

        Column {
            id: column
            width: parent.width
            topPadding: 24
            spacing: 16
            StandardText {
                objectName: "errorTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                font.pixelSize: 18
                font.weight: Font.Medium
                text: view.screen.title
            }
            StandardText {
                objectName: "errorMessage"
                width: parent.width
                leftPadding: 24
                rightPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#1E192C"
                text: view.screen.message
            }
            SafeTapGestureDetector {
                objectName: "errorOk"
                width: parent.width
                height: 44
                action: () => view.screen.ok()
                Accessible.role: Accessible.Button
                Accessible.name: Strings.get("ok")
                StandardText {
                    anchors.centerIn: parent
                    color: "#1E192C"
                    text: Strings.get("ok")
                }
            }
        }
    }
}
