// The mascot above the warning, on the page's own controller (its wave is loaded with the page).
import QtQuick
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: slot
    property QtObject voice: null

    Loader {
        anchors.fill: parent
        active: slot.voice !== null
        sourceComponent: ZelvoAnimationWidget {
            controller: slot.voice.mascot
            fit: ZelvoLottieItem.Contain
        }
    }
}
