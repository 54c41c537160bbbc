// The drone flies in from the left with the flagged box under it and slows down as it arrives.
import QtQuick
import Zelvomesh.Screens.AssistantWidgets

Item {
    id: root

    property string isoCode
    readonly property DroneDeliveryWidgetState scene: flight

    width: 300
    height: 400

    DroneDeliveryWidgetState {
        id: flight
        isoCode: root.isoCode
    }

    Item {
        width: 300
        height: 400
        anchors.centerIn: parent

        FlaggedBoxWidget {
            objectName: "droneBox"
            x: flight.position * 300 + 30
            y: 180
            width: 180
            height: 200
            isoCode: root.isoCode
        }
        ZelvoLottieItem {
            id: drone
            objectName: "drone"
            x: flight.position * 300
            y: 72
            width: 240
            height: 160
            fit: ZelvoLottieItem.Contain
            source: "creating_vm/1-drone"
            onInitialized: flight.onAnimationInit(drone)
        }
    }
}
