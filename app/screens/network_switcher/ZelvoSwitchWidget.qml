// The current network's avatar: a teal circle with the network's letter. A tap opens the
// network switcher over `context`; the join action is the context's joinAnotherNetwork().
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.NetworkSwitcher

SafeTapGestureDetector {
    id: avatar
    property ScreenState context: null
    objectName: "networkSwitchAvatar"
    width: 48
    height: 48
    delay: 300
    accessibleName: NetworkSwitchDialog.currentName
    action: () => NetworkSwitchDialog.showSwitchNetworkFrom(avatar.context)

    Rectangle {
        width: 48
        height: 48
        radius: 24
        color: "#49C5C3"
        StandardText {
            anchors.centerIn: parent
            color: "#E6E6E6"
            text: NetworkSwitchDialog.currentLetter
        }
    }
}
