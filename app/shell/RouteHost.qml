// One route of the navigator: its barrier (dialogs and sheets) and its view.
import QtQuick
import Zelvomesh

Item {
    id: host
    property Route hosted
    property bool isTop: false
    visible: hosted && !hosted.covered

    Rectangle {
        anchors.fill: parent
        visible: host.hosted && host.hosted.kind !== Route.Page
        color: host.hosted ? host.hosted.barrierColor : "transparent"
        MouseArea {
            anchors.fill: parent
            onClicked: Navigator.barrierTapped(host.hosted)
        }
    }

    RouteView {
        anchors.fill: parent
        focus: host.isTop
        route: host.hosted
    }
}
