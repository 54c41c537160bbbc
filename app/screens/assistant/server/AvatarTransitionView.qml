// The scenes of a server's making, pause, use and destruction, with the typed messages below.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.AssistantWidgets
import Zelvomesh.Screens.AssistantServer

Item {
    id: view
    required property PrivateServerSequences server

    Column {
        anchors.fill: parent
        Item { width: 1; height: view.height * 0.12 }
        Item {
            width: view.width
            height: view.height * 0.6
            // Each opening scene is made when it is shown, so that it plays from its start
            // every time, never unseen behind another view.
            Loader {
                anchors.fill: parent
                active: view.visible && view.server.showDrone
                sourceComponent: DroneDeliveryWidget {
                    objectName: "droneScene"
                    isoCode: view.server.selectedRegionIsoCode
                }
            }
            Loader {
                anchors.fill: parent
                active: view.visible && !view.server.showDrone && view.server.showUnboxing
                sourceComponent: UnboxingWithFlagWidget {
                    objectName: "unboxingScene"
                    isoCode: view.server.selectedRegionIsoCode
                }
            }
            ZelvoAnimationWidget {
                objectName: "vmScene"
                anchors.fill: parent
                visible: !view.server.showDrone && !view.server.showUnboxing
                controller: view.server.vmController
                disableTouch: true
            }
        }
        ZelvoMarkdownTypewriter {
            objectName: "transitionTypewriter"
            x: 16
            width: view.width - 32
            height: view.height * 0.28 - 16
            leftPadding: 8
            rightPadding: 8
            controller: view.server.typewriter
            charactersPerSecond: 120
            fontSize: 22
            showFades: false
        }
    }
}
