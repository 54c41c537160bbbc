// The band that takes a list's place while it updates: green, with a small white spinner.
import QtQuick
import Zelvomesh.Theme
import Zelvomesh.Widgets

Rectangle {
    objectName: "busyBand"
    width: parent ? parent.width : 400
    height: 32
    color: Theme.deepOrange60033
    ProgressSpinner {
        anchors.centerIn: parent
        implicitWidth: 16
        implicitHeight: 16
        strokeWidth: 1
        trackColor: "transparent"
        indicatorColor: "white"
    }
}
