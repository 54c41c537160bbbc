// The pairing screen's app bar: "Join Zelvo Network" beside a 48-pixel leading control, on a
// translucent background.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Rectangle {
    id: bar
    property Component leadingWidget: null

    implicitHeight: 56
    width: parent ? parent.width : 400
    color: "transparent"

    Loader {
        id: leading
        width: 48
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: bar.leadingWidget
        active: bar.leadingWidget !== null
    }
    StandardText {
        anchors.left: leading.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // A title too long for one line takes two, set smaller when even they are too few.
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 12
        font.pixelSize: 22
        font.weight: Font.Light
        text: Strings.get("join_zelvo_network")
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
