// A back arrow: runs tapAction, or closes the screen's route when none is given.
import QtQuick
import Zelvomesh
import Zelvomesh.Widgets

Item {
    id: back
    property ScreenState screen: null
    property color color: "#57B5F7"
    property var tapAction: null

    implicitWidth: 48
    implicitHeight: 48
    objectName: "backButton"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: Strings.get("back")
    Accessible.onPressAction: activate()

    function activate() {
        if (tapAction)
            tapAction()
        else if (screen)
            screen.closeRoute()
    }

    CustomImageView {
        anchors.centerIn: parent
        svgPath: "assets/images/icons/arrow_back.svg"
        imageWidth: 24
        imageHeight: 24
        color: back.color
    }
    TapArea {
        anchors.fill: parent
        onTapped: back.activate()
    }
    Keys.onReturnPressed: activate()
}
