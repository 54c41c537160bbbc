// The parcel picture with the region's flag on the front of its big box.
import QtQuick
import Zelvomesh
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: root

    property string isoCode

    FlaggedBoxState {
        id: box
        isoCode: root.isoCode
    }

    Image {
        anchors.fill: parent
        source: Assets.url("assets/animations/creating_vm/1.2-boxes.png")
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Item {
        objectName: "boxFlag"
        x: root.width * 0.23
        y: root.height * 0.62
        width: root.width * 0.2
        height: root.height * 0.2
        clip: true
        Image {
            anchors.centerIn: parent
            width: 40
            height: 40
            source: box.flag
            sourceSize: Qt.size(80, 80)
            fillMode: Image.PreserveAspectFit
        }
    }
}
