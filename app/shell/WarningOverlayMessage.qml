// The warning's text, typed on the page's own typewriter controller.
import QtQuick
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: slot
    property QtObject voice: null
    property int charactersPerSecond: 70
    property real fontSize: 28
    signal linkTapped(string link)

    Loader {
        anchors.fill: parent
        active: slot.voice !== null
        sourceComponent: ZelvoMarkdownTypewriter {
            objectName: "warningTypewriter"
            controller: slot.voice.typewriter
            charactersPerSecond: slot.charactersPerSecond
            fontSize: slot.fontSize
            onLinkTap: (target) => slot.linkTapped(target)
        }
    }
}
