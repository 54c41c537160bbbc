// SLOT of the warning overlay for the mascot's wave: the mascot player goes here once it exists;
// until then the application's mark stands in.
import QtQuick
import Zelvomesh

Item {
    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.8
        height: width
        fillMode: Image.PreserveAspectFit
        source: Assets.url("assets/images/zelvo_mark.svg")
        sourceSize: Qt.size(width, height)
    }
}
