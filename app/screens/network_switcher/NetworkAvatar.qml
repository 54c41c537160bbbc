// A network's small avatar and its name in one row.
import QtQuick
import Zelvomesh.Theme

Row {
    id: avatarRow
    property string letter
    property string name
    spacing: 12
    height: 32
    Rectangle {
        width: 32
        height: 32
        radius: 16
        color: "#28C5EF"
        StandardText {
            anchors.centerIn: parent
            color: "#E6E6E6"
            text: avatarRow.letter
        }
    }
    StandardText {
        anchors.verticalCenter: parent.verticalCenter
        color: "#F1F0F1"
        elide: Text.ElideRight
        text: avatarRow.name
    }
}
