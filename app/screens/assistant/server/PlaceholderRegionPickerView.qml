// PLACEHOLDER region picker (until the private-server screen's picker is plugged in): the
// offered regions as a plain list.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantServer

Rectangle {
    id: view
    required property PlaceholderRegionPicker screen
    color: "#10172A"

    StandardText {
        id: prompt
        width: parent.width
        padding: 12
        horizontalAlignment: Text.AlignHCenter
        color: Theme.whiteAt60Percent
        text: view.screen.selectionTitle
    }
    ListView {
        objectName: "placeholderRegionList"
        anchors.top: prompt.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: view.screen.regionNames
        delegate: SafeTapGestureDetector {
            id: row
            required property int index
            required property string modelData
            objectName: "regionRow" + index
            accessibleName: modelData
            width: ListView.view.width
            height: 48
            action: () => view.screen.pick(index)
            StandardText {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                color: "white"
                text: row.modelData
            }
        }
    }
}
