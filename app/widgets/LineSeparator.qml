// A grey line with 16 pixels of space above and below.
import QtQuick

Item {
    width: parent ? parent.width : 0
    implicitHeight: 33
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: "grey"
    }
}
