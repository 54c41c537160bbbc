// The protection choice's sheet: a handle, the title and the region picker below it.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantServer

Item {
    id: view
    required property ProtectionRegionSheet screen
    anchors.fill: parent

    Rectangle {
        id: sheet
        anchors.bottom: parent.bottom
        width: parent.width
        height: column.implicitHeight + 24
        radius: 24
        color: "#1D2031"
        // Square bottom corners.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 24; color: parent.color }

        MouseArea { anchors.fill: parent } // taps on the sheet do not reach the barrier

        Column {
            id: column
            width: parent.width
            topPadding: 12
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 5
                radius: 2.5
                color: "#8A8793"
            }
            StandardText {
                objectName: "regionSheetTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                leftPadding: 16
                rightPadding: 16
                color: "white"
                font.pixelSize: 24
                font.weight: Font.Bold
                text: Strings.get(view.screen.title)
            }
            Loader {
                id: picker
                objectName: "regionPicker"
                width: parent.width
                height: Theme.screenHeight() * 0.6
                Component.onCompleted: setSource(view.screen.pickerView, { screen: view.screen.picker })
            }
        }
    }
}
