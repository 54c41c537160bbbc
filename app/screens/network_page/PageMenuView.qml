// A menu of the network page: one row per entry, each with its icon and label, tap-guarded.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkPage

Item {
    id: view
    required property PageMenu screen

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.implicitHeight + 24
        radius: 24
        color: "#1D2031"

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12

            Repeater {
                model: view.screen.entries
                delegate: SafeTapGestureDetector {
                    required property var modelData
                    objectName: modelData.key
                    accessibleName: modelData.label
                    width: column.width
                    height: Math.max(48, entryLabel.height + 16)
                    action: () => view.screen.choose(modelData.key)
                    CustomImageView {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        svgPath: "assets/images/icons/" + modelData.icon + ".svg"
                        imageWidth: 22
                        imageHeight: 22
                        color: "white"
                    }
                    StandardText {
                        id: entryLabel
                        x: 44
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 52
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        text: modelData.label
                    }
                }
            }
        }
    }
}
