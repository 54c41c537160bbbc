// The box is unpacked with the region's flag in front of it.
import QtQuick
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: root

    property string isoCode
    property real size: 300

    width: size
    height: size

    UnboxingWithFlagWidgetState {
        id: unboxing
        isoCode: root.isoCode
    }

    Item {
        width: 300
        height: 400
        anchors.centerIn: parent

        ZelvoLottieItem {
            id: art
            objectName: "unboxing"
            anchors.fill: parent
            fit: ZelvoLottieItem.FitHeight
            source: "creating_vm/2-unboxing"
            onInitialized: unboxing.onAnimationInit(art)
        }
        Image {
            objectName: "unboxingFlag"
            width: 60
            height: 60
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 56
            source: unboxing.flag
            sourceSize: Qt.size(120, 120)
            fillMode: Image.PreserveAspectFit
        }
    }
}
