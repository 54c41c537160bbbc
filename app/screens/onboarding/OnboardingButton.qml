// A wide button of these screens (the shared ZelvoButton takes its place once it lands):
// primary in orange, secondary outlined; while `loading` it shows a small spinner and ignores taps.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

SafeTapGestureDetector {
    id: button
    property string text
    property bool primary: true
    property bool loading: false
    property var onTap: () => {}

    implicitWidth: 320
    implicitHeight: 52
    action: () => { if (!button.loading) button.onTap() }
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: action()

    Rectangle {
        width: button.width
        height: button.height
        radius: height / 2
        color: button.primary ? "#F26B1D" : "transparent"
        border.width: button.primary ? 0 : 1.5
        border.color: "#FFFFFF"

        StandardText {
            anchors.centerIn: parent
            visible: !button.loading
            text: button.text
            color: "#FFFFFF"
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        ProgressSpinner {
            anchors.centerIn: parent
            visible: button.loading
            width: 24
            height: 24
        }
    }
}
