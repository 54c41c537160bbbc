// The private VPN server screen: the app bar (tab form) and the view the state names: the start
// progress, the spinner, the region list, the running server or a centred notice.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.PrivateServer

Rectangle {
    id: view
    required property ZelvoVPNScreen screen
    color: "#10172A"
    implicitHeight: 560

    StandardCentralizedAppBar {
        id: bar
        visible: view.screen.showAppBar
        height: visible ? implicitHeight : 0
        color: "#10172A"
        title: view.screen.appBarTitle
        SafeTapGestureDetector {
            objectName: "vpnInfo"
            accessibleName: Strings.get("what_is_zelvo_vpn")
            width: 48
            height: 48
            action: () => view.screen.tapInfo()
            CustomImageView {
                anchors.centerIn: parent
                svgPath: "assets/images/icons/info.svg"
                imageWidth: 20
                imageHeight: 20
                color: "#F1F0F1"
            }
        }
    }

    Loader {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: {
            switch (view.screen.view) {
            case ZelvoVPNScreen.Progress: return progress
            case ZelvoVPNScreen.Loading: return spinner
            case ZelvoVPNScreen.Regions: return regions
            case ZelvoVPNScreen.Server: return server
            default: return notice
            }
        }
    }

    Component {
        id: progress
        ZelvoVPNProgressView { screen: view.screen }
    }
    Component {
        id: spinner
        Item {
            ProgressSpinner {
                objectName: "loading"
                anchors.centerIn: parent
                indicatorColor: "#FFBD59"
                trackColor: "transparent"
            }
        }
    }
    Component {
        id: regions
        ZelvoVPNRegionList { screen: view.screen }
    }
    Component {
        id: server
        ZelvoVPNServerView { screen: view.screen }
    }
    Component {
        id: notice
        Item {
            StandardText {
                objectName: "notice"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                text: Strings.get(view.screen.view === ZelvoVPNScreen.NoRegions ? "no_regions_found" : "something_went_wrong")
            }
        }
    }
}
