// The app bar of the creation screens: a centred title and, when `onBack` is set, a back arrow.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: bar
    property string title
    property var onBack: null
    width: parent ? parent.width : 0
    height: 56

    SafeTapGestureDetector {
        objectName: "backButton"
        visible: bar.onBack !== null
        x: 8
        width: 48
        height: 48
        anchors.verticalCenter: parent.verticalCenter
        action: () => bar.onBack()
        Accessible.role: Accessible.Button
        Accessible.name: "Back"
        StandardText {
            anchors.centerIn: parent
            text: "\u2190"
            color: "#FFFFFF"
            font.pixelSize: 24
        }
    }
    StandardText {
        anchors.centerIn: parent
        text: bar.title
        color: "#FFFFFF"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
