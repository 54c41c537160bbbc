// An app bar with its title centred in light grey on a dark background, a leading control and
// actions at the end.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Rectangle {
    id: bar
    property string title: ""
    property Component leadingWidget: null
    // The actions, right to left of the title.
    default property alias actions: actionRow.data

    implicitHeight: 56
    width: parent ? parent.width : 400
    color: Theme.gray900

    Loader {
        id: leading
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: bar.leadingWidget
        active: bar.leadingWidget !== null
    }
    StandardText {
        anchors.centerIn: parent
        width: parent.width - 2 * Math.max(leading.width, actionRow.width) - 16
        // A title too long for one line takes two, set smaller when even they are too few.
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
        font.pixelSize: 14
        font.weight: Font.Light
        color: Theme.gray200
        text: bar.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
