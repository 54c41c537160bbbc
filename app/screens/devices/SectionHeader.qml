// A list's header band: its title in small white text on the translucent teal.
import QtQuick
import Zelvomesh.Theme

Rectangle {
    property string title: ""
    width: parent ? parent.width : 400
    height: 32
    color: "#6649C5C3"
    StandardText {
        x: 16
        y: 8
        width: parent.width - 24
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 12
        text: parent.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
