// SLOT of the warning overlay for the typed text: the Markdown typewriter goes here once it
// exists (70 characters a second, size 28); until then the text shows whole, as Markdown.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme

Flickable {
    id: area
    property string message: ""
    property int charactersPerSecond: 70
    property real fontSize: 28
    signal linkTapped(string link)

    clip: true
    contentHeight: text.implicitHeight
    boundsBehavior: Flickable.StopAtBounds

    Text {
        id: text
        width: area.width
        wrapMode: Text.Wrap
        textFormat: Text.MarkdownText
        font.family: Theme.montserrat
        font.pixelSize: area.fontSize
        color: "white"
        linkColor: "#57B5F7"
        text: area.message
        onLinkActivated: (link) => area.linkTapped(link)
    }
}
