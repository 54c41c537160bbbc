// A help dialog: a dark panel with a small header, a close icon and paragraphs that scroll when
// they are too long.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: view
    required property HelpDialog screen

    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: Math.max(16, (parent.height - content.implicitHeight) / 2)
        anchors.bottomMargin: anchors.topMargin
        radius: 16
        color: "#1D2031"
        clip: true

        Flickable {
            anchors.fill: parent
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: parent.width
                padding: 16
                spacing: 12

                Item {
                    width: parent.width - 32
                    height: 28
                    StandardText {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 12
                        color: Qt.rgba(Theme.gray200.r, Theme.gray200.g, Theme.gray200.b, 0.6)
                        text: view.screen.header
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item {
                        objectName: "helpClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: Strings.get("close")
                        Accessible.onPressAction: view.screen.close()
                        Keys.onReturnPressed: view.screen.close()
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/icons/close.svg"
                            imageWidth: 18
                            imageHeight: 18
                            color: Theme.gray200
                        }
                        TapArea {
                            anchors.fill: parent
                            onTapped: view.screen.close()
                        }
                    }
                }
                Repeater {
                    model: view.screen.paragraphs
                    delegate: Text {
                        required property string modelData
                        width: content.width - 32
                        wrapMode: Text.Wrap
                        textFormat: Text.RichText
                        font.family: Theme.montserrat
                        font.pixelSize: 14
                        color: Theme.gray200
                        text: modelData
                    }
                }
            }
        }
    }
}
